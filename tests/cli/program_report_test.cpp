// The report and the copy of one file, the usage errors, help, version, and
// what a run without an option opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvaro_command_line_fixture.h"
#include "version.h"

namespace {

using namespace program_test;

TEST_F(KelvaroCommandLine, ReportPrintsTheReportBoxText) {
  write("song.mid", twoTrackSong());
  const Outcome r = run({"--report", "song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTwoTrackReport);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "song1.mid"));
}

// Names may hold CR and CR LF of their own: a printed line breaks at each
// CR LF only, a lone CR stays in its line, and each line is decoded alone.
TEST_F(KelvaroCommandLine, ReportLinesBreakOnlyAtCrLf) {
  Track first;
  first.trackName("A\r").endOfTrack();
  Track second;
  second.trackName("B\r\nC\xE9").endOfTrack();
  Track third;
  third.trackName("D").endOfTrack();
  write("song.mid", smf::file(1, 480, {first, second, third}));
  const Outcome r = run({"--report", "song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\n"
            " File name: song.mid\n"
            " No of tracks:  3\n"
            " Track Format:  1 Time Format:  480\n"
            "\n"
            "   1 Messages:      2 Name: A\r\n"
            "   2 Messages:      2 Name: B\n"
            "C\xC3\xA9\n"
            "   3 Messages:      2 Name: D\n"
            "\n"
            " End of MID File\n");
}

TEST_F(KelvaroCommandLine, FileNameLineShowsThePathAsGiven) {
  std::filesystem::create_directory(dir / "sub");
  write("sub/song.mid", twoTrackSong());
  const Outcome r = run({"--report", "./sub/../sub/song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\n File name: ./sub/../sub/song.mid\n"), std::string::npos) << r.out;
}

TEST_F(KelvaroCommandLine, WriteNewFileWritesTheCopyWithSystemOn) {
  const smf::Bytes original = twoTrackSong();
  write("song.mid", original);
  const Outcome r = run({"--report", "--write-new-file", "song.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kTwoTrackReport) << "the line shows the bytes from before the change";

  Track first;
  first.trackName("Caf\xE9").tempo(0).endOfTrack();
  Track second;
  second.trackName("Caf\xC3\xA9").sysex(0, kSystemOn).noteOn(0, 0, 60, 90).endOfTrack();
  EXPECT_EQ(smf::readFile(dir / "song1.mid"), smf::file(1, 480, {first, second}));
  EXPECT_EQ(smf::readFile(dir / "song.mid"), original);
}

// A name outside ASCII and the system's code page, with a space: the same
// UTF-8 bytes come out on every system, and the copy gets the right name.
TEST_F(KelvaroCommandLine, NameOutsideAsciiComesOutAsUtf8) {
  const std::string name =
      "se\xC3\xB1"
      "al \xE3\x82\xBD\xE3\x83\xB3\xE3\x82\xB0.kar";
  const std::string copy =
      "se\xC3\xB1"
      "al \xE3\x82\xBD\xE3\x83\xB3\xE3\x82\xB0"
      "1.mid";
  Track words;
  words.sysex(0, kGsReset).lyric(0, "Hola\r").endOfTrack();
  write(name, smf::file(0, 96, {words}));

  const Outcome report = run({"--report", "--write-new-file", name});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_EQ(report.out,
            "\n"
            " File name: " +
                name +
                "\n"
                " No of tracks:  1\n"
                " Track Format:  0 Time Format:  96\n"
                "\n"
                "   1 Messages:      3 Name: \n"
                "     No  1 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7\n"
                "\n"
                " End of MID File\n");
  EXPECT_TRUE(std::filesystem::exists(dir / copy));

  const Outcome lyrics = run({"--lyrics", name});
  EXPECT_EQ(lyrics.status, 0) << lyrics.err;
  EXPECT_EQ(lyrics.out, "Quavertide Lyric Display - " + name +
                            "\n"
                            "\n"
                            "           File name: " +
                            name +
                            "\n"
                            "           No of tracks:  1\n"
                            "           Track Format:  0 Time Format:  96\n"
                            "\n"
                            "          Hola\n"
                            "          \n");
}

TEST_F(KelvaroCommandLine, FileThatCannotBeOpenedPrintsNothingAndFails) {
  const Outcome r = run({"--report", "missing.mid"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("missing.mid"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

TEST_F(KelvaroCommandLine, FailureMidwayKeepsTheReportSoFar) {
  Track good;
  good.trackName("One").endOfTrack();
  Track broken;
  broken.raw(0, smf::bytes({0x40, 0x40}));  // a data byte with no status before it
  write("broken.mid", smf::file(1, 96, {good, broken}));

  const Outcome r = run({"--report", "broken.mid"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "\n"
            " File name: broken.mid\n"
            " No of tracks:  2\n"
            " Track Format:  1 Time Format:  96\n"
            "\n"
            "   1 Messages:      2 Name: One\n");
  EXPECT_NE(r.err.find("broken.mid"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("track 2"), std::string::npos) << r.err;
}

struct UsageCase {
  std::vector<std::string> arguments;
  const char* says;
};

class KelvaroUsage : public KelvaroCommandLine, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(KelvaroUsage, ShortUsageOnStderrAndStatus2) {
  const Outcome r = run(GetParam().arguments);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Usage: kelvaro [FILE]"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Errors, KelvaroUsage,
                         ::testing::Values(UsageCase{{"--report"}, "needs a FILE"},
                                           UsageCase{{"--bogus"}, "unknown option '--bogus'"},
                                           UsageCase{{"a.mid", "b.mid"}, "more than one file"},
                                           UsageCase{{"--write-new-file", "a.mid"},
                                                     "goes with --report"},
                                           UsageCase{{"--report", "--encoding", "x-no", "a.mid"},
                                                     "unknown encoding 'x-no'"}));

TEST_F(KelvaroCommandLine, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--report"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelvaro " KELVARO_VERSION "\n");
}

#ifdef KELVARO_WITH_GUI
TEST_F(KelvaroCommandLine, WindowsStayUpUntilClosed) {
  write("song.mid", twoTrackSong());
  // Still running when timeout ends it: the windows program took over.
  const Outcome r = run({"song.mid"}, Start{true, 2, {}});
  EXPECT_EQ(r.status, 124) << r.err;
}

#ifndef _WIN32
TEST_F(KelvaroCommandLine, WindowsWithoutADisplaySayWhatToDo) {
  const Outcome r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
}
#endif
#else
TEST_F(KelvaroCommandLine, WithoutWindowsSaysHowToGetThem) {
  write("song.mid", twoTrackSong());
  const Outcome r = run({"song.mid"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KELVARO_WITH_GUI"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
}
#endif

}  // namespace
