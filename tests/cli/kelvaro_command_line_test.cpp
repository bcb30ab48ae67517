// The program run for real from its command line, as a user or a script runs
// it: no display, output on stdout, reasons on stderr, the exit status.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/smf_builder.h"

namespace {

using smf::Track;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// How the program is started besides its arguments.
struct Start {
  bool offscreen = false;  // QT_QPA_PLATFORM=offscreen
  int seconds = 0;         // when not 0, ended after that long with status 124
};

#ifdef _WIN32
// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    q += c;
    backslashes = 0;
  }
  q.append(backslashes * 2, L'\\');
  return q + L"\"";
}
#else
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
#endif

class KelvaroCommandLine : public ::testing::Test {
 protected:
  // Runs the program in the test's folder with no display of any kind,
  // unless start asks for the offscreen one. Arguments are UTF-8. Output is
  // read as bytes, so a "\r" the program writes shows.
  Outcome run(const std::vector<std::string>& arguments, Start start = {}) {
    const auto outFile = dir / "stdout.txt";
    const auto errFile = dir / "stderr.txt";
    Outcome result;
#ifdef _WIN32
    std::wstring command = quoted(smf::utf8Path(KELVARO_EXECUTABLE).native());
    for (const auto& a : arguments) command += L" " + quoted(smf::utf8Path(a).native());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    auto create = [&](const std::filesystem::path& file) {
      return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create(outFile);
    HANDLE err = create(errFile);
    SetEnvironmentVariableW(L"QT_QPA_PLATFORM", start.offscreen ? L"offscreen" : nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        dir.path().c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (started) {
      const DWORD limit = start.seconds > 0 ? DWORD(start.seconds) * 1000 : INFINITE;
      if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 124);
        WaitForSingleObject(process.hProcess, INFINITE);
      }
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code)) result.status = int(code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
#else
    std::string command =
        "cd " + quoted(dir.path().string()) +
        " && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
        (start.offscreen ? "QT_QPA_PLATFORM=offscreen " : "") +
        (start.seconds > 0 ? "timeout " + std::to_string(start.seconds) + " " : std::string()) +
        quoted(KELVARO_EXECUTABLE);
    for (const auto& a : arguments) command += " " + quoted(a);
    command += " >" + quoted(outFile.string()) + " 2>" + quoted(errFile.string());
    const int wait = std::system(command.c_str());
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
#endif
    result.out = smf::readFile(outFile);
    result.err = smf::readFile(errFile);
    std::filesystem::remove(outFile);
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
const smf::Bytes kGsReset =
    smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});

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
                                                     "goes with --report"}));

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
  const Outcome r = run({"song.mid"}, Start{true, 2});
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
  EXPECT_NE(r.err.find("KELVARO_WITH_UI"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
}
#endif

}  // namespace
