#include "cli/output_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/smf_builder.h"

namespace {

struct CutCase {
  const char* label;
  std::string bytes;
  std::size_t complete;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.label; }

class CompleteUtf8LengthTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(CompleteUtf8LengthTest, HoldsBackOnlyABegunLetter) {
  EXPECT_EQ(kelvaro::CompleteUtf8Length(GetParam().bytes), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CompleteUtf8LengthTest,
    ::testing::Values(
        CutCase{"Empty", "", 0}, CutCase{"Ascii", "ab\n", 3},
        CutCase{"WholeTwoByte", "a\xC3\xB1", 3}, CutCase{"LeadOfTwoByte", "a\xC3", 1},
        CutCase{"WholeThreeByte", "\xE3\x82\xBD", 3}, CutCase{"ThreeByteLessOne", "a\xE3\x82", 1},
        CutCase{"ThreeByteLessTwo", "a\xE3", 1}, CutCase{"WholeFourByte", "\xF0\x9F\x8E\xB5", 4},
        CutCase{"FourByteLessOne", "x\xF0\x9F\x8E", 1}, CutCase{"OnlyTheLeadOfFour", "\xF0", 0},
        // Bytes that no sequence explains are written as they are.
        CutCase{"StrayContinuations", "a\x80\x80\x80\x80", 5}, CutCase{"InvalidLead", "a\xFF", 2}),
    [](const auto& instance) { return std::string(instance.param.label); });

// A stream opened in text mode still gets "\n" alone: on Windows the writer
// puts it in binary mode.
TEST(OutputWriterTest, WritesTheBytesUnchangedToAFile) {
  smf::TempDir dir;
  const auto path = dir / "out.txt";
  const std::string text =
      "se\xC3\xB1"
      "al\n\nend\r\n";
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"w");
#else
  std::FILE* file = std::fopen(path.c_str(), "w");
#endif
  ASSERT_NE(file, nullptr);
  {
    kelvaro::OutputWriter writer(file);
    EXPECT_TRUE(writer.write(text.substr(0, 3)));  // cut inside the letter
    EXPECT_TRUE(writer.write(text.substr(3)));
    EXPECT_TRUE(writer.flush());
  }
  std::fclose(file);
  EXPECT_EQ(smf::readFile(path), text);
}

}  // namespace
