// A copy never replaces a file it did not write, and a run that ends
// early leaves no temporary file.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;

// A copy never replaces a file it did not write.

// track.mid and track1.mid are two songs: the copy of track.mid fails
// rather than replace the stranger, and --overwrite replaces it.
TEST_F(KelvaroCommandLine, CopyKeepsAStrangerWithItsNameUnlessOverwrite) {
  write("track.mid", twoTrackSong());
  const smf::Bytes stranger = lyricSong();
  write("track1.mid", stranger);

  const Outcome kept = run({"--report", "--write-new-file", "track.mid"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.out, std::string(kTwoTrackReport).replace(13, 8, "track.mid"));
  EXPECT_EQ(kept.err,
            "track1.mid: cannot write the copy of track.mid: the file already exists and holds "
            "other bytes; it was left as it is (--overwrite replaces it)\n");
  EXPECT_EQ(smf::readFile(dir / "track1.mid"), stranger);

  const Outcome json = run({"--json", "--report", "--write-new-file", "track.mid"});
  EXPECT_EQ(json.status, 1);
  const auto object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object.at("error").at("code"), 8);
  EXPECT_FALSE(object.contains("new_file"));
  EXPECT_EQ(smf::readFile(dir / "track1.mid"), stranger);

  const Outcome replaced = run({"--report", "--write-new-file", "--overwrite", "track.mid"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.err, "");
  Track first;
  first.trackName("Caf\xE9").tempo(0).endOfTrack();
  Track second;
  second.trackName("Caf\xC3\xA9").sysex(0, kSystemOn).noteOn(0, 0, 60, 90).endOfTrack();
  EXPECT_EQ(smf::readFile(dir / "track1.mid"), smf::file(1, 480, {first, second}));
}

// Running a conversion again changes nothing: the copy already there is not
// written again.
TEST_F(KelvaroCommandLine, CopyAlreadyThereIsNotWrittenAgain) {
  write("song.mid", twoTrackSong());
  ASSERT_EQ(run({"--report", "--write-new-file", "song.mid"}).status, 0);
  const auto copy = dir / "song1.mid";
  std::filesystem::last_write_time(
      copy, std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  // As the file system keeps it, which may be coarser than what was set.
  const auto old = std::filesystem::last_write_time(copy);
  const smf::Bytes written = smf::readFile(copy);

  const Outcome again = run({"--report", "--write-new-file", "song.mid"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(std::filesystem::last_write_time(copy), old);
  EXPECT_EQ(smf::readFile(copy), written);

  const Outcome json = run({"--json", "--report", "--write-new-file", "song.mid"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(nlohmann::json::parse(json.out).at("new_file"), "song1.mid");
  EXPECT_EQ(std::filesystem::last_write_time(copy), old);
}

// In a run over both, track1.mid is read and never written over, even with
// --overwrite, so that its report is the same at every --jobs; a copy that
// another file's copy already claims fails the same way every time.
class KelvaroInRunCopies : public KelvaroCommandLine,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(KelvaroInRunCopies, AFileOfTheRunIsNeverReplaced) {
  std::filesystem::create_directory(dir / "songs");
  write("songs/track.mid", twoTrackSong());
  const smf::Bytes stranger = lyricSong();
  write("songs/track1.mid", stranger);
  write("songs/x.kar", twoTrackSong());
  write("songs/x.mid", lyricSong());
  auto removeCopies = [&] {
    for (const char* copy : {"track11.mid", "x1.mid"})
      std::filesystem::remove(dir / "songs" / copy);
  };

  const Outcome r = run({"--report", "--write-new-file", "--overwrite", "-r", "songs",
                         std::string("--jobs=") + GetParam()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(smf::readFile(dir / "songs" / "track1.mid"), stranger);
  EXPECT_EQ(smf::readFile(dir / "songs" / "x1.mid"), twoTrackSong(kSystemOn))
      << "x.kar comes first and writes the copy";
  const std::string inRun = below("songs", "track1.mid") + ": cannot write the copy of " +
                            below("songs", "track.mid") +
                            ": that file is also read in this run and holds other bytes; it was "
                            "left as it is\n";
  const std::string claimed = below("songs", "x1.mid") + ": cannot write the copy of " +
                              below("songs", "x.mid") + ": " + below("songs", "x.kar") +
                              ", earlier in this run, has a copy of the same name; nothing was "
                              "written\n";
  EXPECT_EQ(
      r.err,
      inRun + claimed +
          "kelvaro: 4 files: 2 read, 2 written, 0 already there, 0 already converted, 2 failed\n");

  // The same output from the same folder at one job.
  removeCopies();
  const Outcome one =
      run({"--report", "--write-new-file", "--overwrite", "-r", "songs", "--jobs=1"});
  EXPECT_EQ(r.out, one.out);
  EXPECT_EQ(r.err, one.err);
  EXPECT_EQ(smf::readFile(dir / "songs" / "track1.mid"), stranger);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KelvaroInRunCopies, ::testing::Values("1", "8"));

#ifndef _WIN32
// A folder or a FIFO with the copy's name is never replaced, even with
// --overwrite, and the message says what is there; a FIFO is not opened.
struct NotAFileCase {
  const char* name;
  bool folder;
  const char* what;
};

class KelvaroCopyNameTaken : public KelvaroCommandLine,
                             public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(KelvaroCopyNameTaken, ByAFolderOrAFifoFailsAndLeavesIt) {
  write("song.mid", twoTrackSong());
  if (GetParam().folder) {
    std::filesystem::create_directory(dir / "song1.mid");
  } else {
    ASSERT_EQ(::mkfifo((dir / "song1.mid").c_str(), 0644), 0);
  }
  for (const bool overwrite : {false, true}) {
    std::vector<std::string> arguments = {"--report", "--write-new-file", "song.mid"};
    if (overwrite) arguments.push_back("--overwrite");
    Start start;
    start.seconds = 20;
    const Outcome r = run(arguments, start);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("song1.mid: cannot write the copy of song.mid: ") +
                         GetParam().what + " has that name; it was left as it is\n");
    const auto status = std::filesystem::symlink_status(dir / "song1.mid");
    EXPECT_EQ(std::filesystem::is_directory(status), GetParam().folder);
    EXPECT_EQ(std::filesystem::is_fifo(status), !GetParam().folder);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KelvaroCopyNameTaken,
    ::testing::Values(NotAFileCase{"Folder", true, "a folder"},
                      NotAFileCase{"Fifo", false,
                                   "something that is not a file (a FIFO, a device or a socket)"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// Two runs writing the same copy at once: the one that finds the copy put in
// place by the other while it wrote has nothing left to do, and says so
// with status 0.
TEST_F(KelvaroCommandLine, TwoRunsWritingTheSameCopyBothSucceed) {
  Track track;
  track.sysex(0, kGsReset).sysex(0, smf::Bytes(std::size_t{1} << 18, '\x11') + "\xF7").endOfTrack();
  write("song.mid", smf::file(0, 96, {track}));
  const std::string one =
      quoted(KELVARO_EXECUTABLE) + " --report --write-new-file song.mid >/dev/null 2>>err.txt";
  for (int round = 0; round < 8; ++round) {
    const std::string command = "cd " + quoted(dir.path().string()) + " && { " + one + " & p=$!; " +
                                one + " & q=$!; wait $p && wait $q; }";
    EXPECT_EQ(std::system(command.c_str()), 0) << smf::readFile(dir / "err.txt");
    std::filesystem::remove(dir / "song1.mid");
  }
}

// Standard input that is no MIDI file is refused from its first bytes, so
// an endless stream does not fill memory.
TEST_F(KelvaroCommandLine, EndlessStandardInputThatIsNotMidiIsRefusedAtOnce) {
  const std::string command = "cd " + quoted(dir.path().string()) + " && yes | timeout 20 " +
                              quoted(KELVARO_EXECUTABLE) + " --report - >/dev/null 2>err.txt";
  const int wait = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(wait));
  EXPECT_EQ(WEXITSTATUS(wait), 1);
  EXPECT_EQ(smf::readFile(dir / "err.txt"),
            "-: not a Standard MIDI File: it does not start with an \"MThd\" header chunk\n");
}
#endif

#ifndef _WIN32
// Temporary files left by a run that ends early, in a folder of copies.
std::vector<std::filesystem::path> temporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind(".kelvaro-", 0) == 0) found.push_back(entry.path());
  }
  return found;
}

// Files whose copies take a while to write, each with a long report: many
// SysEx messages, and one long one.
std::vector<std::string> writeLargeSongs(const std::filesystem::path& folder, int count) {
  Track track;
  track.trackName("Big").sysex(0, smf::Bytes(std::size_t{4} << 20, '\x11') + "\xF7");
  for (int i = 0; i < 20000; ++i) track.sysex(0, kGsReset);
  const smf::Bytes song = smf::file(1, 480, {track.endOfTrack()});
  std::filesystem::create_directory(folder);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.push_back("s" + std::to_string(1000 + i) + ".mid");
    smf::writeFile(folder / names.back(), song);
  }
  return names;
}

// Removes what a run wrote beside the songs.
void removeAllBut(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::vector<std::filesystem::path> written;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (std::find(names.begin(), names.end(), entry.path().filename().string()) == names.end()) {
      written.push_back(entry.path());
    }
  }
  for (const auto& file : written) std::filesystem::remove(file);
}

// A reader that stops early (head) ends the run cleanly: no temporary file
// stays, and the run says why it stopped.
TEST_F(KelvaroCommandLine, ClosedPipeLeavesNoTemporaryFile) {
  const auto names = writeLargeSongs(dir / "songs", 12);
  for (int round = 0; round < 3; ++round) {
    const std::string command = "cd " + quoted(dir.path().string()) + " && " +
                                quoted(KELVARO_EXECUTABLE) +
                                " --report --write-new-file -r songs --jobs 8 "
                                "2>err.txt | head -1 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(temporaryFiles(dir / "songs"), std::vector<std::filesystem::path>{});
    const std::string err = smf::readFile(dir / "err.txt");
    EXPECT_NE(err.find("kelvaro: cannot write the output: Broken pipe"), std::string::npos) << err;
    removeAllBut(dir / "songs", names);
  }
}

// Ctrl-C and a kill remove the temporary files being written before the
// program ends as the signal ends it.
class KelvaroSignals : public KelvaroCommandLine,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(KelvaroSignals, LeaveNoTemporaryFile) {
  const auto names = writeLargeSongs(dir / "songs", 8);
  int interrupted = 0;
  for (int round = 0; round < 12; ++round) {
    const std::string command = "cd " + quoted(dir.path().string()) + " && timeout -s " +
                                GetParam() + " 0.0" + std::to_string(1 + round % 9) + " " +
                                quoted(KELVARO_EXECUTABLE) +
                                " --report --write-new-file -r songs --jobs 2 >/dev/null 2>&1";
    const int wait = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(wait));
    if (WEXITSTATUS(wait) == 124) ++interrupted;
    EXPECT_EQ(temporaryFiles(dir / "songs"), std::vector<std::filesystem::path>{});
    removeAllBut(dir / "songs", names);
  }
  EXPECT_GT(interrupted, 0) << "no run was still going when the signal came";
}

INSTANTIATE_TEST_SUITE_P(Signals, KelvaroSignals, ::testing::Values("INT", "TERM"));
#endif

}  // namespace
