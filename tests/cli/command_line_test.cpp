#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using kelvaro::CommandLine;
using kelvaro::ParseCommandLine;
using Mode = kelvaro::CommandLine::Mode;

struct ParseCase {
  std::vector<std::filesystem::path> arguments;
  Mode mode;
  std::filesystem::path file;
  bool writeNewFile;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ModeFileAndFlag) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  EXPECT_EQ(line.mode, c.mode) << line.error;
  EXPECT_EQ(line.file, c.file);
  EXPECT_EQ(line.writeNewFile, c.writeNewFile);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseTest,
    ::testing::Values(
        ParseCase{{}, Mode::Windows, {}, false},
        ParseCase{{"song.kar"}, Mode::Windows, "song.kar", false},
        ParseCase{{"--report", "song.mid"}, Mode::Report, "song.mid", false},
        ParseCase{{"song.mid", "--report"}, Mode::Report, "song.mid", false},
        ParseCase{{"--report", "--write-new-file", "a.mid"}, Mode::Report, "a.mid", true},
        ParseCase{{"--write-new-file", "--report", "a.mid"}, Mode::Report, "a.mid", true},
        ParseCase{{"--lyrics", "a.kar"}, Mode::Lyrics, "a.kar", false},
        ParseCase{{"--report", "--", "-odd.mid"}, Mode::Report, "-odd.mid", false},
        ParseCase{{"-"}, Mode::Windows, "-", false},
        ParseCase{{"--report", "caf\xC3\xA9 \xE2\x99\xAA.mid"}, Mode::Report,
                  "caf\xC3\xA9 \xE2\x99\xAA.mid", false},
        ParseCase{{"--help"}, Mode::Help, {}, false},
        ParseCase{{"-h", "--report"}, Mode::Help, {}, false},
        ParseCase{{"--version", "x.mid"}, Mode::Version, {}, false}));

struct UsageErrorCase {
  std::vector<std::filesystem::path> arguments;
  const char* says;
};

class UsageErrorTest : public ::testing::TestWithParam<UsageErrorCase> {};

TEST_P(UsageErrorTest, SaysWhatIsWrong) {
  const CommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(line.mode, Mode::UsageError);
  EXPECT_NE(line.error.find(GetParam().says), std::string::npos) << line.error;
}

INSTANTIATE_TEST_SUITE_P(
    Rejected, UsageErrorTest,
    ::testing::Values(UsageErrorCase{{"--report"}, "--report needs a FILE"},
                      UsageErrorCase{{"--lyrics"}, "--lyrics needs a FILE"},
                      UsageErrorCase{{"--report", "a.mid", "b.mid"}, "more than one file"},
                      UsageErrorCase{{"a.mid", "b.mid"}, "more than one file"},
                      UsageErrorCase{{"--report", "--lyrics", "a.mid"}, "only one of"},
                      UsageErrorCase{{"--write-new-file", "a.mid"}, "goes with --report"},
                      UsageErrorCase{{"--lyrics", "--write-new-file", "a.mid"},
                                     "goes with --report"},
                      UsageErrorCase{{"--reprot", "a.mid"}, "unknown option '--reprot'"},
                      UsageErrorCase{{"-platform", "offscreen"}, "unknown option '-platform'"},
                      UsageErrorCase{{"--report", ""}, "file name is empty"}));

}  // namespace
