// Runs over many files and folders: order, jobs, links, copies beside
// their files, escaped control characters, and folders that fail.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;

// The same text as each file alone, in a sorted walk, whatever the number of
// files read at a time.
class KelvaroCollectionJobs : public KelvaroCollection,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(KelvaroCollectionJobs, ReportOfAFolderIsEachFilesReportInOrder) {
  const Outcome expected = expectedOf("--report", kTreeInOrder);
  const Outcome r = run({"--report", "-r", "songs", std::string("--jobs=") + GetParam()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err + "kelvaro: 6 files: 4 read, 0 written, 2 failed\n");
}

INSTANTIATE_TEST_SUITE_P(Jobs, KelvaroCollectionJobs, ::testing::Values("1", "2", "7"));

TEST_F(KelvaroCollection, LyricsOfAFolder) {
  const Outcome expected = expectedOf("--lyrics", kTreeInOrder);
  const Outcome r = run({"--lyrics", "--recursive", "songs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(lastLine(r.err), "kelvaro: 6 files: 4 read, 0 written, 2 failed\n");
}

TEST_F(KelvaroCollection, PathsKeepTheirOrderAndAFailureStopsNothing) {
  const Outcome r = run({"--report", "songs/sub/c.rmi", "missing.mid", "songs", "songs/a.mid"});
  EXPECT_EQ(r.status, 1);
  const Outcome c = run({"--report", "songs/sub/c.rmi"});
  const Outcome a = run({"--report", "songs/a.mid"});
  EXPECT_EQ(r.out, "==> songs/sub/c.rmi <==\n" + c.out + "\n==> missing.mid <==\n" +
                       "\n==> songs <==\n" + "\n==> songs/a.mid <==\n" + a.out);
  std::istringstream err(r.err);
  std::string missing, folder, summary, extra;
  std::getline(err, missing);
  std::getline(err, folder);
  std::getline(err, summary);
  EXPECT_NE(missing.find("missing.mid"), std::string::npos) << r.err;
  EXPECT_NE(folder.find("songs: is a folder"), std::string::npos) << r.err;
  EXPECT_EQ(summary, "kelvaro: 4 files: 2 read, 0 written, 2 failed");
  EXPECT_FALSE(std::getline(err, extra)) << r.err;
}

// The folder keeps the bytes it was given with, "/" also on Windows; only
// the names found below it are joined by the system's separator. The
// separator lines, the reports' file names and --json's paths agree.
TEST_F(KelvaroCollection, FolderShowsAsGivenAndTheNamesBelowItJoinedBySystemsSeparator) {
  struct Case {
    std::string folder;
    std::string c;
    std::string d;
  };
  for (const Case& k :
       {Case{"songs/sub", below("songs/sub", "c.rmi"), below("songs/sub", "deeper/D.mid")},
        Case{"songs/sub/", "songs/sub/c.rmi", "songs/sub/" + below("deeper", "D.mid")}}) {
    const Outcome r = run({"--report", "-r", k.folder});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "==> " + k.c + " <==\n" + run({"--report", k.c}).out + "\n==> " + k.d +
                         " <==\n" + run({"--report", k.d}).out);
    EXPECT_NE(r.out.find("\n File name: " + k.c + "\n"), std::string::npos) << r.out;

    const auto lines = jsonLines(run({"--json", "--report", "-r", k.folder}).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].at("path"), k.c);
    EXPECT_EQ(lines[1].at("path"), k.d);
  }
}

TEST_F(KelvaroCollection, AllReadGivesStatusZeroAndNoProgressOffATerminal) {
  const Outcome r = run({"--report", "songs/a.mid", "songs/sub", "-r"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "kelvaro: 3 files: 3 read, 0 written, 0 failed\n");
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
}

TEST_F(KelvaroCollection, OneFileGivesTodaysOutput) {
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"--report", "songs/a.mid"},
                                             {"--report=songs/a.mid"},
                                             {"-r", "--report", "songs/a.mid"}}) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kTwoTrackReport).replace(13, 8, "songs/a.mid"));
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(KelvaroCollection, LinksToFilesAreReadLinksToFoldersAreNot) {
  std::error_code error;
  std::filesystem::create_directory(dir / "elsewhere");
  write("elsewhere/e.mid", twoTrackSong());
  std::filesystem::create_directory_symlink("../elsewhere", dir / "songs" / "away", error);
  if (!error) std::filesystem::create_symlink("a.mid", dir / "songs" / "link.mid", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

  const Outcome r = run({"--report", "-r", "songs"});
  std::vector<std::string> separators;
  std::istringstream out(r.out);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("==> ", 0) == 0) separators.push_back(line);
  }
  std::vector<std::string> expected;
  for (const char* name : {"B.KAR", "a.mid", "broken.mid", "link.mid", "not_midi.Midi", "sub/c.rmi",
                           "sub/deeper/D.mid"}) {
    expected.push_back("==> " + below("songs", name) + " <==");
  }
  EXPECT_EQ(separators, expected);
}

// Every copy beside its file, named as --report names it, and nothing else.
TEST_F(KelvaroCollection, WriteNewFileOverAFolderWritesEachCopyBesideItsFile) {
  std::set<std::filesystem::path> before;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "songs")) {
    before.insert(entry.path());
  }
  const Outcome r = run({"--report", "--write-new-file", "-r", "songs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      lastLine(r.err),
      "kelvaro: 6 files: 4 read, 4 written, 0 already there, 0 already converted, 2 failed\n");

  std::set<std::filesystem::path> added;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "songs")) {
    if (!before.count(entry.path())) added.insert(entry.path());
  }
  const auto songs = dir / "songs";
  EXPECT_EQ(added, (std::set<std::filesystem::path>{songs / "B1.mid", songs / "a1.mid",
                                                    songs / "sub" / "c1.mid",
                                                    songs / "sub" / "deeper" / "D1.mid"}));

  Track first;
  first.trackName("Caf\xE9").tempo(0).endOfTrack();
  Track second;
  second.trackName("Caf\xC3\xA9").sysex(0, kSystemOn).noteOn(0, 0, 60, 90).endOfTrack();
  EXPECT_EQ(smf::readFile(songs / "a1.mid"), smf::file(1, 480, {first, second}));
  EXPECT_EQ(smf::readFile(songs / "B1.mid"), lyricSong()) << "no SysEx: the same bytes";
  EXPECT_EQ(smf::readFile(songs / "a.mid"), twoTrackSong());
}

// Output that cannot be forged: with several files, a name or a text that
// holds a line feed and a separator of its own shows them escaped, as it
// does ESC and the other control characters; one file's text stays as it is.
TEST_F(KelvaroCommandLine, ControlCharactersFromFilesAreEscapedInRunsOverSeveralFiles) {
  Track named;
  named.trackName("x\n==> notes <==\r\n==> notes <==\x1B[2J\x7F\xC2\x85")
      .text(0, "a\n==> b <==/")
      .endOfTrack();
  write("forged.mid", smf::file(0, 96, {named}));
  write("plain.mid", twoTrackSong());

  const Outcome report = run({"--report", "forged.mid", "plain.mid"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("Name: x\\n==> notes <==\\r\\n==> notes <==\\x1B[2J\\x7F\\u0085\n"),
            std::string::npos)
      << report.out;
  const Outcome lyrics = run({"--lyrics", "forged.mid", "plain.mid"});
  EXPECT_NE(lyrics.out.find("          a\\n==> b <==\n"), std::string::npos) << lyrics.out;
  for (const Outcome* r : {&report, &lyrics}) {
    std::vector<std::string> separators;
    std::istringstream out(r->out);
    for (std::string line; std::getline(out, line);) {
      if (line.find("==>") != std::string::npos && line.rfind("==> ", 0) == 0) {
        separators.push_back(line);
      }
    }
    EXPECT_EQ(separators, (std::vector<std::string>{"==> forged.mid <==", "==> plain.mid <=="}))
        << r->out;
    EXPECT_EQ(r->out.find('\x1B'), std::string::npos);
  }

  // One file alone prints the name as the report box holds it.
  const Outcome alone = run({"--report", "forged.mid"});
  EXPECT_NE(alone.out.find("Name: x\n==> notes <==\n==> notes <==\x1B[2J\x7F\xC2\x85\n"),
            std::string::npos)
      << alone.out;
}

#ifndef _WIN32
// No silent gaps: a folder the program may not read fails, named on
// standard error and with a JSON line, and counts as failed. Root reads
// every folder, so the run drops to an unprivileged user when it can.
TEST_F(KelvaroCommandLine, FolderThatCannotBeReadIsAFailure) {
  std::string prefix;
  if (geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "running as root without setpriv: no folder can be made unreadable";
    }
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
  }
  // locked cannot be read; unsearchable can be listed, but nothing in it
  // can be looked at: its subfolder would vanish from the run.
  std::filesystem::create_directories(dir / "songs" / "locked");
  std::filesystem::create_directories(dir / "songs" / "unsearchable" / "sub");
  write("songs/a.mid", twoTrackSong());
  write("songs/locked/b.mid", twoTrackSong());
  write("songs/unsearchable/sub/c.mid", twoTrackSong());
  std::filesystem::permissions(dir / "songs" / "locked", std::filesystem::perms::none);
  std::filesystem::permissions(dir / "songs" / "unsearchable",
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);

  auto runAs = [&](const std::string& arguments) {
    const std::string command = "cd " + quoted(dir.path().string()) + " && " + prefix +
                                quoted(KELVARO_EXECUTABLE) + " " + arguments +
                                " >out.txt 2>err.txt";
    const int wait = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    r.out = smf::readFile(dir / "out.txt");
    r.err = smf::readFile(dir / "err.txt");
    return r;
  };
  const Outcome text = runAs("--report -r songs");
  const Outcome json = runAs("--json --report -r songs");
  std::filesystem::permissions(dir / "songs" / "locked", std::filesystem::perms::owner_all);
  std::filesystem::permissions(dir / "songs" / "unsearchable", std::filesystem::perms::owner_all);

  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.err.find("songs/locked: cannot read the folder: Permission denied\n"),
            std::string::npos)
      << text.err;
  EXPECT_NE(text.err.find("songs/unsearchable/sub: cannot tell whether it is a folder or a MIDI "
                          "file: Permission denied\n"),
            std::string::npos)
      << text.err;
  EXPECT_EQ(lastLine(text.err), "kelvaro: 3 files: 1 read, 0 written, 2 failed\n");
  EXPECT_EQ(json.status, 1);
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 3u) << json.out;
  EXPECT_EQ(lines[1].at("path"), "songs/locked");
  EXPECT_EQ(lines[1].at("error").at("code"), 1);
  EXPECT_EQ(lines[2].at("path"), "songs/unsearchable/sub");
}

// A path too long for the system fails, named, rather than leaving its
// folder's songs out of the run without a word.
TEST_F(KelvaroCommandLine, PathTooLongForTheSystemIsAFailure) {
  const auto previous = std::filesystem::current_path();
  const std::string name(200, 'd');
  constexpr int kDepth = 22;  // 4400 bytes and more below "deep"
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directory("deep");
  std::filesystem::current_path("deep");
  for (int i = 0; i < kDepth; ++i) {
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
  }
  smf::writeFile("song.mid", twoTrackSong());
  std::filesystem::current_path(previous);

  const Outcome r = run({"--report", "-r", "deep"});

  // Removed from the inside, as no path reaches it whole.
  std::filesystem::current_path(dir / "deep");
  for (int i = 0; i < kDepth; ++i) std::filesystem::current_path(name);
  std::filesystem::remove("song.mid");
  for (int i = 0; i < kDepth; ++i) {
    std::filesystem::current_path("..");
    std::filesystem::remove(name);
  }
  std::filesystem::current_path(previous);

  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": cannot tell whether it is a folder or a MIDI file: File name too long\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(lastLine(r.err), "kelvaro: 1 file: 0 read, 0 written, 1 failed\n");
}
#endif

}  // namespace
