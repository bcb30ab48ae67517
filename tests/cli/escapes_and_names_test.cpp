// What a run over several files escapes in names and texts, and how names
// of copies compare on a disk that ignores case.
#include <gtest/gtest.h>

#include <string>

#include "cli/control_escapes.h"
#include "cli/copy_policy.h"

namespace {

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

class EscapeControlsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlsTest, ShowsEveryControlAsAnEscape) {
  EXPECT_EQ(kelvaro::EscapeControls(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapeControlsTest,
    ::testing::Values(
        EscapeCase{"plainAndTabKept", "Caf\xC3\xA9\tok", "Caf\xC3\xA9\tok"},
        EscapeCase{"asciiControls", "a\nb\rc\x1B[2J\x7F", "a\\nb\\rc\\x1B[2J\\x7F"},
        EscapeCase{"c1InUtf8", "x\xC2\x85y\xC2\x9B", "x\\u0085y\\u009B"},
        // A name that is not UTF-8: its bytes 80 to 9F are controls to an
        // 8-bit terminal (9B is CSI); other bytes stay as they are.
        EscapeCase{"c1BytesOfANameNotUtf8", "a\x9B[31m\xE9\x80.mid", "a\\x9B[31m\xE9\\x80.mid"},
        EscapeCase{"continuationBytesOfUtf8Kept", "\xE3\x81\x82\xF0\x9F\x8E\xB5",
                   "\xE3\x81\x82\xF0\x9F\x8E\xB5"},
        EscapeCase{"bidiOverride",
                   "evil\xE2\x80\xAE"
                   "dim.exe",
                   "evil\\u202Edim.exe"},
        EscapeCase{"bidiEmbeddings", "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
                   "\\u202A\\u202B\\u202C\\u202D"},
        EscapeCase{"bidiIsolates", "\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
                   "\\u2066\\u2067\\u2068\\u2069"},
        EscapeCase{"lineAndParagraphSeparators",
                   "a\xE2\x80\xA8"
                   "b\xE2\x80\xA9",
                   "a\\u2028b\\u2029"},
        EscapeCase{"neighboursKept", "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
                   "\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
        EscapeCase{"cutSequenceAtTheEnd", "ok\xE2\x80", "ok\xE2\\x80"}),
    [](const auto& instance) { return std::string(instance.param.name); });

struct FoldCase {
  const char* name;
  std::string a;
  std::string b;
  bool same;
};

class FoldedCaseTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedCaseTest, NamesEqualIgnoringCaseFoldAlike) {
  EXPECT_EQ(kelvaro::FoldedCase(GetParam().a) == kelvaro::FoldedCase(GetParam().b),
            GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FoldedCaseTest,
    ::testing::Values(FoldCase{"ascii", "Song1.MID", "song1.mid", true},
                      FoldCase{"digitsDiffer", "song1.mid", "song2.mid", false},
                      FoldCase{"latin1",
                               "CAF\xC3\x89"
                               "1.mid",
                               "caf\xC3\xA9"
                               "1.mid",
                               true},
                      FoldCase{"multiplicationSignIsNoLetter", "\xC3\x97", "\xC3\xB7", false},
                      FoldCase{"latinExtendedA",
                               "\xC5\x81\xC3\x93"
                               "D\xC5\xB9",
                               "\xC5\x82\xC3\xB3"
                               "d\xC5\xBA",
                               true},
                      FoldCase{"greek", "\xCE\xA9\xCE\x94\xCE\x97", "\xCF\x89\xCE\xB4\xCE\xB7",
                               true},
                      FoldCase{"cyrillic", "\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6", true},
                      FoldCase{"bytesNotUtf8Kept", "A\xE9", "a\xE9", true},
                      FoldCase{"bytesNotUtf8Differ", "a\xE9", "a\xC9", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
