// The program run for real from its command line, as a user or a script runs
// it: no display, output on stdout, reasons on stderr, the exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/script_samples.h"
#include "support/smf_builder.h"

namespace {

using smf::Track;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

class KelvaroCommandLine : public ::testing::Test {
 protected:
  // Runs the program in the test's folder with no display of any kind,
  // unless the prefix (of env) sets one.
  Outcome run(const std::vector<std::string>& arguments, const std::string& prefix = "") {
    const auto errFile = dir / "stderr.txt";
    std::string command = "cd " + quoted(dir.path().string()) +
                          " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + prefix +
                          quoted(KELVARO_EXECUTABLE);
    for (const auto& a : arguments) command += " " + quoted(a);
    command += " 2>" + quoted(errFile.string());
    Outcome result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
    const int wait = pclose(pipe);
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    result.err = smf::readFile(errFile);
    std::filesystem::remove(errFile);
    return result;
  }

  std::filesystem::path write(const std::string& name, const smf::Bytes& bytes) {
    smf::writeFile(dir / name, bytes);
    return dir / name;
  }

  smf::TempDir dir;
};

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset = smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

// Two tracks named in Windows-1252 and in UTF-8, with a GS reset SysEx.
smf::Bytes twoTrackSong() {
  Track first;
  first.trackName("Caf\xE9").tempo(0).endOfTrack();
  Track second;
  second.trackName("Caf\xC3\xA9").sysex(0, kGsReset).noteOn(0, 0, 60, 90).endOfTrack();
  return smf::file(1, 480, {first, second});
}

const char* const kTwoTrackReport =
    "\n"
    " File name: song.mid\n"
    " No of tracks:  2\n"
    " Track Format:  1 Time Format:  480\n"
    "\n"
    "   1 Messages:      3 Name: Caf\xC3\xA9\n"
    "   2 Messages:      4 Name: Caf\xC3\xA9\n"
    "     No  2 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7\n"
    "\n"
    " End of MID File\n";

TEST_F(KelvaroCommandLine, ReportPrintsTheReportBoxText) {
  write("song.mid", twoTrackSong());
  const Outcome r = run({"--report", "song.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kTwoTrackReport);
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "song1.mid"));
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

TEST_F(KelvaroCommandLine, LyricsPrintCaptionThenText) {
  Track words;
  words.lyric(0, "Hel").lyric(0, "lo\r").lyric(0, "caf\xE9\r");
  write("song.kar", smf::file(0, 96, {words.endOfTrack()}));

  const Outcome r = run({"--lyrics", "song.kar"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Quavertide Lyric Display - song.kar\n"
            "\n"
            "           File name: song.kar\n"
            "           No of tracks:  1\n"
            "           Track Format:  0 Time Format:  96\n"
            "\n"
            "          Hello\n"
            "          caf\xC3\xA9\n"
            "          \n");
}

TEST_F(KelvaroCommandLine, LyricsOfAFileWithoutAny) {
  Track notes;
  notes.noteOn(0, 0, 60, 90).endOfTrack();
  write("plain.mid", smf::file(0, 96, {notes}));
  const Outcome r = run({"--lyrics", "plain.mid"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Quavertide Lyric Display - plain.mid\n"
            "\n"
            "          There are no lyrics in this file\n");
}

TEST_F(KelvaroCommandLine, LyricsFailure) {
  write("junk.kar", "this is not MIDI");
  const Outcome r = run({"--lyrics", "junk.kar"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("junk.kar"), std::string::npos) << r.err;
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

smf::Bytes scriptSong(const smf::ScriptSample& s) {
  Track track;
  track.trackName(s.bytes(s.trackName)).noteOn(0, 0, 60, 90);
  for (const char* line : s.lines) track.text(96, s.bytes(line) + "/");
  return smf::file(1, 480, {track.endOfTrack()});
}

class KelvaroScripts : public KelvaroCommandLine,
                       public ::testing::WithParamInterface<smf::ScriptSample> {};

// Each file's text comes out in its own script with no option.
TEST_P(KelvaroScripts, ReportAndLyricsInTheirOwnScript) {
  const smf::ScriptSample& s = GetParam();
  write("song.kar", scriptSong(s));

  const Outcome report = run({"--report", "song.kar"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("   1 Messages:      5 Name: " + std::string(s.trackName) + "\n"),
            std::string::npos)
      << report.out;

  const Outcome lyrics = run({"--lyrics", "song.kar"});
  EXPECT_EQ(lyrics.status, 0) << lyrics.err;
  for (const char* line : s.lines) {
    EXPECT_NE(lyrics.out.find("\n          " + std::string(line) + "\n"), std::string::npos)
        << lyrics.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, KelvaroScripts, ::testing::ValuesIn(smf::ScriptSamples()),
                         [](const auto& param) { return std::string(param.param.script); });

// --encoding overrides the guess: the Japanese name read as Windows-1252
// shows as it did before the guess, and read as Shift-JIS again as it is.
TEST_F(KelvaroCommandLine, EncodingOverridesTheGuess) {
  const smf::ScriptSample& japanese = smf::ScriptSamples().front();
  write("song.kar", scriptSong(japanese));

  const Outcome western = run({"--report", "--encoding", "cp1252", "song.kar"});
  EXPECT_EQ(western.status, 0) << western.err;
  EXPECT_NE(
      western.out.find("Name: \xC6\x92J\xC6\x92\xE2\x80\x9C\xC6\x92g\xC6\x92\xC5\xA0\xC2\x81["),
      std::string::npos)
      << western.out;

  const Outcome byName = run({"--lyrics", "--encoding", "shift_jis", "song.kar"});
  EXPECT_NE(byName.out.find(japanese.lines[0]), std::string::npos) << byName.out;

  const Outcome automatic = run({"--lyrics", "--encoding", "auto", "song.kar"});
  EXPECT_EQ(automatic.out, byName.out);
}

TEST_F(KelvaroCommandLine, HelpAndVersion) {
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--report"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelvaro " KELVARO_VERSION "\n");
}

#ifdef KELVARO_WITH_WINDOWS
TEST_F(KelvaroCommandLine, WindowsStayUpUntilClosed) {
  write("song.mid", twoTrackSong());
  // Still running when timeout ends it: the windows program took over.
  const Outcome r = run({"song.mid"}, "QT_QPA_PLATFORM=offscreen timeout 2 ");
  EXPECT_EQ(r.status, 124) << r.err;
}

TEST_F(KelvaroCommandLine, WindowsWithoutADisplaySayWhatToDo) {
  const Outcome r = run({});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
}
#else
TEST_F(KelvaroCommandLine, WithoutWindowsSaysHowToGetThem) {
  write("song.mid", twoTrackSong());
  const Outcome r = run({"song.mid"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--report"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("KELVARO_WITH_UI"), std::string::npos) << r.err;
}
#endif

}  // namespace
