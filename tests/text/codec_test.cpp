#include "text/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelvaro::Codec;

struct EncodedCase {
  const char* label;
  const char* encoding;
  std::string text;   // UTF-8
  std::string bytes;  // in the encoding
};

// The bytes each system's converter writes, and reads back as the same text.
// Windows-1258 writes a Vietnamese letter as the vowel it has and a combining
// tone mark: "ộ" is ô F4 and dot below F2.
const EncodedCase kEncoded[] = {
    {"VietnameseToneMarkAfterCircumflex", "CP1258", "N\xE1\xBB\x99i", "N\xF4\xF2i"},
    {"VietnameseToneMarkAfterBreve", "CP1258", "th\xE1\xBA\xAFng", "th\xE3\xECng"},
    {"VietnameseHornLetter", "CP1258", "Nh\xC6\xB0", "Nh\xFD"},
    {"VietnameseLetterWithoutToneMark", "CP1258", "c\xC3\xA2y", "c\xE2y"},
    {"ShiftJisTwoBytes", "CP932", "\xE3\x82\xBD", "\x83\x5C"},
    {"Cyrillic", "CP1251", "\xD0\x9E\xD0\xB9", "\xCE\xE9"},
    {"LatinOneKeepsControlCharacters", "ISO-8859-1", "\xC2\x85", "\x85"},
};

class EncodedTest : public ::testing::TestWithParam<EncodedCase> {};

TEST_P(EncodedTest, WritesTheBytesAndReadsThemBack) {
  const EncodedCase& c = GetParam();
  Codec codec(c.encoding);
  ASSERT_TRUE(codec.valid()) << c.encoding;
  EXPECT_EQ(codec.encode(c.text), c.bytes);
  std::string text;
  EXPECT_EQ(codec.decode(c.bytes, text), 0u);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, EncodedTest, ::testing::ValuesIn(kEncoded),
                         [](const auto& param) { return std::string(param.param.label); });

struct LostCase {
  const char* label;
  const char* encoding;
  std::string text;   // UTF-8
  std::string bytes;  // what is left of it in the encoding
};

// A character the encoding lacks becomes "?", never a look-alike letter.
const LostCase kLost[] = {
    {"AccentShiftJisLacks", "CP932", "caf\xC3\xA9", "caf?"},
    {"VietnameseLetterWesternLacks", "CP1252", "N\xE1\xBB\x99i", "N?i"},
    {"CharacterOutsideTheBasicPlane", "CP1251",
     "a\xF0\x9F\x8E\xB5"
     "b",
     "a?b"},
};

class LostTest : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostTest, BecomesAQuestionMark) {
  const LostCase& c = GetParam();
  EXPECT_EQ(Codec(c.encoding).encode(c.text), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, LostTest, ::testing::ValuesIn(kLost),
                         [](const auto& param) { return std::string(param.param.label); });

struct InvalidCase {
  const char* label;
  const char* encoding;
  std::string bytes;
  std::string text;  // UTF-8
  std::size_t invalid;
};

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Bytes that are no character read as U+FFFD, one for each, and are counted;
// the bytes after them read as themselves.
const InvalidCase kInvalid[] = {
    {"LeadByteCutOffAtTheEnd", "CP932", "a\x81", std::string("a") + kReplacement, 1},
    {"LeadByteBeforeASpace", "CP932", "\x81 z", std::string(kReplacement) + " z", 1},
    {"ByteShiftJisLeavesUndefined", "CP932",
     "\x80"
     "a",
     std::string(kReplacement) + "a", 1},
    {"ByteWindows1252LeavesUndefined", "CP1252", "a\x81", std::string("a") + kReplacement, 1},
    {"TwoUndefinedBytesInKorean", "CP949", "\x80\xFF", std::string(kReplacement) + kReplacement, 2},
};

class InvalidTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidTest, ReadsAsReplacementCharacters) {
  const InvalidCase& c = GetParam();
  std::string text;
  EXPECT_EQ(Codec(c.encoding).decode(c.bytes, text), c.invalid);
  EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, InvalidTest, ::testing::ValuesIn(kInvalid),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
