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
        ParseCase{{}, Mode::Gui, {}, false}, ParseCase{{"song.kar"}, Mode::Gui, "song.kar", false},
        ParseCase{{"--report", "song.mid"}, Mode::Report, "song.mid", false},
        ParseCase{{"song.mid", "--report"}, Mode::Report, "song.mid", false},
        ParseCase{{"--report", "--write-new-file", "a.mid"}, Mode::Report, "a.mid", true},
        ParseCase{{"--write-new-file", "--report", "a.mid"}, Mode::Report, "a.mid", true},
        ParseCase{{"--lyrics", "a.kar"}, Mode::Lyrics, "a.kar", false},
        ParseCase{{"--report", "--", "-odd.mid"}, Mode::Report, "-odd.mid", false},
        ParseCase{{"-"}, Mode::Gui, "-", false},
        ParseCase{{"--report", "caf\xC3\xA9 \xE2\x99\xAA.mid"},
                  Mode::Report,
                  "caf\xC3\xA9 \xE2\x99\xAA.mid",
                  false},
        ParseCase{{"--help"}, Mode::Help, {}, false},
        ParseCase{{"-h", "--report"}, Mode::Help, {}, false},
        ParseCase{{"--version", "x.mid"}, Mode::Version, {}, false},
        ParseCase{{"--report=song.mid"}, Mode::Report, "song.mid", false},
        ParseCase{{"--lyrics=a b.kar"}, Mode::Lyrics, "a b.kar", false},
        ParseCase{{"--report", "-"}, Mode::Report, "-", false},
        ParseCase{{"--report", "--", "--json"}, Mode::Report, "--json", false},
        ParseCase{{"--check", "song.mid"}, Mode::Check, "song.mid", false},
        ParseCase{{"--check=song.mid", "--write-new-file"}, Mode::Check, "song.mid", true}));

// --check goes alone, or with --report and --lyrics in --json.
TEST(CheckOption, JoinsReportAndLyricsOnlyInJson) {
  const CommandLine both = ParseCommandLine({"--json", "--report", "--check", "a.mid"});
  EXPECT_EQ(both.mode, Mode::Report) << both.error;
  EXPECT_TRUE(both.checkToo);
  const CommandLine lyrics = ParseCommandLine({"--json", "--lyrics", "--check", "a.mid"});
  EXPECT_EQ(lyrics.mode, Mode::Lyrics) << lyrics.error;
  EXPECT_TRUE(lyrics.checkToo);
  EXPECT_FALSE(ParseCommandLine({"--report", "a.mid"}).checkToo);
}

// Many PATHs and the options that go with them.
struct CollectionCase {
  std::vector<std::filesystem::path> arguments;
  std::vector<std::filesystem::path> paths;
  bool recursive;
  int jobs;
  bool json;
  bool lyricsToo;
};

class CollectionParseTest : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(CollectionParseTest, PathsInOrderAndOptions) {
  const CollectionCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  ASSERT_NE(line.mode, Mode::UsageError) << line.error;
  EXPECT_EQ(line.paths, c.paths);
  EXPECT_EQ(line.file, c.paths.front());
  EXPECT_EQ(line.recursive, c.recursive);
  EXPECT_EQ(line.jobs, c.jobs);
  EXPECT_EQ(line.json, c.json);
  EXPECT_EQ(line.lyricsToo, c.lyricsToo);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, CollectionParseTest,
    ::testing::Values(
        CollectionCase{{"--report", "b.mid", "a.mid"}, {"b.mid", "a.mid"}, false, 0, false, false},
        CollectionCase{{"--report=b.mid", "a.mid", "-r", "songs"},
                       {"b.mid", "a.mid", "songs"},
                       true,
                       0,
                       false,
                       false},
        CollectionCase{
            {"--lyrics", "--recursive", "x", "--jobs", "3"}, {"x"}, true, 3, false, false},
        CollectionCase{{"--jobs=1", "--report", "x"}, {"x"}, false, 1, false, false},
        CollectionCase{
            {"--json", "--report", "--lyrics", "x", "-"}, {"x", "-"}, false, 0, true, true},
        CollectionCase{{"--lyrics", "--json", "x"}, {"x"}, false, 0, true, false},
        CollectionCase{{"--report", "--jobs", "1024", "x"}, {"x"}, false, 1024, false, false}));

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
                      UsageErrorCase{{"--lyrics", "-r"}, "--lyrics needs a FILE"},
                      UsageErrorCase{{"a.mid", "b.mid"}, "more than one file"},
                      UsageErrorCase{{"--report", "--lyrics", "a.mid"}, "only one of"},
                      UsageErrorCase{{"--write-new-file", "a.mid"}, "goes with --report"},
                      UsageErrorCase{{"--lyrics", "--write-new-file", "a.mid"},
                                     "goes with --report"},
                      UsageErrorCase{{"--reprot", "a.mid"}, "unknown option '--reprot'"},
                      UsageErrorCase{{"-platform", "offscreen"}, "unknown option '-platform'"},
                      UsageErrorCase{{"--report", ""}, "file name is empty"},
                      UsageErrorCase{{"--report="}, "file name is empty"},
                      UsageErrorCase{{"--report", "x", "--jobs"}, "--jobs needs a number"},
                      UsageErrorCase{{"--report", "x", "--jobs", "0"}, "from 1 to 1024, not '0'"},
                      UsageErrorCase{{"--report", "x", "--jobs=2x"}, "not '2x'"},
                      UsageErrorCase{{"--report", "x", "--jobs", "1025"}, "not '1025'"},
                      UsageErrorCase{{"--report", "x", "--json=yes"}, "'--json' takes no value"},
                      UsageErrorCase{{"-r", "songs"}, "--recursive goes with --report"},
                      UsageErrorCase{{"--json", "x.mid"}, "--json goes with --report"},
                      UsageErrorCase{{"--jobs", "2", "x.mid"}, "--jobs goes with --report"},
                      UsageErrorCase{{"--report", "-", "a.mid", "-"}, "only once"},
                      UsageErrorCase{{"--report", "--write-new-file", "-"}, "standard input"}));

INSTANTIATE_TEST_SUITE_P(
    RejectedEncoding, UsageErrorTest,
    ::testing::Values(UsageErrorCase{{"--report", "a.mid", "--encoding"}, "needs a NAME or auto"},
                      UsageErrorCase{{"--encoding", "klingon", "--report", "a.mid"},
                                     "unknown encoding 'klingon'"},
                      UsageErrorCase{{"--encoding", "utf-32", "--lyrics", "a.mid"},
                                     "unknown encoding 'utf-32'"},
                      UsageErrorCase{{"--encoding", "cp1251", "a.mid"},
                                     "--encoding goes with --report, --lyrics, --lrc or --check"}));

// --lrc and --elrc, printed or saved.
struct LrcCase {
  std::vector<std::filesystem::path> arguments;
  std::vector<std::filesystem::path> paths;
  bool enhanced;
  bool save;
  bool overwrite;
};

class LrcParseTest : public ::testing::TestWithParam<LrcCase> {};

TEST_P(LrcParseTest, FormSaveAndPaths) {
  const LrcCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.arguments);
  ASSERT_EQ(line.mode, Mode::Lrc) << line.error;
  EXPECT_EQ(line.paths, c.paths);
  EXPECT_EQ(line.enhancedLrc, c.enhanced);
  EXPECT_EQ(line.save, c.save);
  EXPECT_EQ(line.overwrite, c.overwrite);
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, LrcParseTest,
    ::testing::Values(LrcCase{{"--lrc", "a.kar"}, {"a.kar"}, false, false, false},
                      LrcCase{{"--elrc=a.kar", "b.mid"}, {"a.kar", "b.mid"}, true, false, false},
                      LrcCase{{"--save", "--lrc", "-r", "songs"}, {"songs"}, false, true, false},
                      LrcCase{{"--elrc", "--save", "--overwrite", "a.kar", "--jobs", "2"},
                              {"a.kar"},
                              true,
                              true,
                              true},
                      LrcCase{{"--lrc", "-"}, {"-"}, false, false, false}));

INSTANTIATE_TEST_SUITE_P(
    RejectedLrc, UsageErrorTest,
    ::testing::Values(UsageErrorCase{{"--lrc"}, "--lrc needs a FILE"},
                      UsageErrorCase{{"--elrc", "-r"}, "--elrc needs a FILE"},
                      UsageErrorCase{{"--lrc", "--elrc", "a.kar"}, "only one of --lrc and --elrc"},
                      UsageErrorCase{{"--lrc", "--lyrics", "a.kar"}, "--lrc goes alone"},
                      UsageErrorCase{{"--report", "--elrc", "a.kar"}, "--elrc goes alone"},
                      UsageErrorCase{{"--lrc", "--json", "a.kar"}, "--json goes with --report"},
                      UsageErrorCase{{"--save", "a.kar"}, "--save goes with --lrc"},
                      UsageErrorCase{{"--lyrics", "--save", "a.kar"}, "--save goes with --lrc"},
                      UsageErrorCase{{"--lrc", "--overwrite", "a.kar"},
                                     "--overwrite goes with --write-new-file or --save"},
                      UsageErrorCase{{"--lrc", "--save", "-"}, "standard input"},
                      UsageErrorCase{{"--check"}, "--check needs a FILE"},
                      UsageErrorCase{{"--check", "--report", "a.mid"},
                                     "only one of --report, --lyrics and --check"},
                      UsageErrorCase{{"--check", "--lrc", "a.mid"}, "--lrc goes alone"},
                      UsageErrorCase{{"--check", "--save", "a.mid"}, "--save goes with --lrc"},
                      UsageErrorCase{{"--check", "--write-new-file", "-"}, "standard input"}));

struct EncodingCase {
  std::vector<std::filesystem::path> arguments;
  const char* encoding;  // empty: auto
};

class EncodingOptionTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingOptionTest, NameOrAuto) {
  const CommandLine line = ParseCommandLine(GetParam().arguments);
  EXPECT_NE(line.mode, Mode::UsageError) << line.error;
  EXPECT_EQ(line.encoding, GetParam().encoding);
  EXPECT_EQ(line.file, "a.mid");
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, EncodingOptionTest,
    ::testing::Values(
        EncodingCase{{"--report", "a.mid"}, ""},
        EncodingCase{{"--encoding", "shift_jis", "--lyrics", "a.mid"}, "shift_jis"},
        EncodingCase{{"--report", "--encoding", "cp1251", "a.mid"}, "cp1251"},
        EncodingCase{{"--report", "--encoding", "cp1251", "--encoding", "auto", "a.mid"}, ""}));

}  // namespace
