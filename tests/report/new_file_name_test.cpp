#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "report/sysex_scan.h"
#include "support/smf_builder.h"

namespace {

struct NameCase {
  const char* label;
  std::string scanned;  // UTF-8; on POSIX the native bytes, valid UTF-8 or not
  std::string expected;
};

// Failures name the case, not its bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class NewFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NewFileNameTest, CutsFourCharactersAndAddsOneDotMid) {
  const NameCase& c = GetParam();
  EXPECT_EQ(kelvaro::NewFileName(smf::utf8Path(c.scanned)).native(),
            smf::utf8Path(c.expected).native());
}

INSTANTIATE_TEST_SUITE_P(
    Names, NewFileNameTest,
    ::testing::Values(NameCase{"Mid", "/music/song.mid", "/music/song1.mid"},
                      NameCase{"KarBecomesMid", "/music/song.kar", "/music/song1.mid"},
                      NameCase{"UpperCase", "SONG.MID", "SONG1.mid"},
                      NameCase{"OneLetterStem", "a.mid", "a1.mid"},
                      NameCase{"LongerExtensionCutsFourOnly", "tune.midi", "tune.1.mid"},
                      NameCase{"NoExtensionStillCutsFour", "/d/trackname", "/d/track1.mid"},
                      NameCase{"ExactlyFour", "abcd", "1.mid"},
                      NameCase{"ShorterThanFour", "abc", "1.mid"}, NameCase{"Empty", "", "1.mid"},
                      // The copy never lands outside the scanned file's folder.
                      NameCase{"ShortNameStaysInItsFolder", "/d/abc", "/d/1.mid"},
                      NameCase{"FourCharacterNameStaysInItsFolder", "/music/a.kr", "/music/1.mid"},
                      // Four two-byte letters are four characters, not eight bytes.
                      NameCase{"Utf8CutByCodePoint", "/d/ab\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                               "/d/ab1.mid"},
                      // On Windows a surrogate pair of UTF-16.
                      NameCase{"Utf8FourByteLetter", "/d/x\xF0\x9F\x8E\xB5.kr", "/d/x1.mid"}),
    [](const auto& instance) { return std::string(instance.param.label); });

// Only a POSIX name can hold bytes that are not UTF-8.
#ifndef _WIN32
INSTANTIATE_TEST_SUITE_P(NotUtf8, NewFileNameTest,
                         ::testing::Values(
                             // Not UTF-8: bytes are characters, even where that splits a letter.
                             NameCase{"InvalidUtf8CutByByte", "/d/ab\xC3\xA9\xFF.m",
                                      "/d/ab\xC3"
                                      "1.mid"},
                             NameCase{"OverlongIsInvalid", "/d/ab\xC0\xAF.m", "/d/ab1.mid"}),
                         [](const auto& instance) { return std::string(instance.param.label); });
#endif

}  // namespace
