// Files are known by what the system says they are, not by their names: a
// conversion run twice changes nothing, and on a disk that ignores case (or
// through a second path to the same folder) no input is ever replaced.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;
namespace fs = std::filesystem;

// Every file below folder with its bytes and time stamp.
struct FileSnapshot {
  smf::Bytes bytes;
  fs::file_time_type modified;
  bool operator==(const FileSnapshot&) const = default;
};

std::map<std::string, FileSnapshot> snapshot(const fs::path& folder) {
  std::map<std::string, FileSnapshot> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).generic_string()] = {smf::readFile(entry.path()),
                                                                  entry.last_write_time()};
  }
  return files;
}

// The README's recipe, run again and again on the same folder: the first run
// writes a copy beside each song; the next ones find each copy in place and
// read each copy as the copy it is, so they write nothing and exit 0.
class KelvaroConvertTwice : public KelvaroCommandLine,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(KelvaroConvertTwice, TheSecondRunChangesNothing) {
  fs::create_directories(dir / "songs" / "sub");
  write("songs/a.mid", twoTrackSong());
  write("songs/b.kar", lyricSong());  // no SysEx: its copy holds the same bytes
  write("songs/sub/c.mid", twoTrackSong());
  const std::vector<std::string> recipe = {"--report", "--write-new-file", "-r", "songs",
                                           std::string("--jobs=") + GetParam()};

  const Outcome first = run(recipe);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err,
            "kelvaro: 3 files: 3 read, 3 written, 0 already there, 0 already "
            "converted, 0 failed\n");
  const auto converted = snapshot(dir / "songs");
  EXPECT_EQ(converted.size(), 6u);
  EXPECT_EQ(converted.at("a1.mid").bytes, twoTrackSong(kSystemOn));

  for (int again = 0; again < 2; ++again) {
    const Outcome next = run(recipe);
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.err,
              "kelvaro: 6 files: 6 read, 0 written, 3 already there, 3 already "
              "converted, 0 failed\n");
    EXPECT_EQ(snapshot(dir / "songs"), converted);
    // Each copy is read and reported as any song.
    EXPECT_NE(next.out.find("==> " + below("songs", "a1.mid") + " <==\n"), std::string::npos);
  }

  // JSON names the file each copy was made from.
  const auto lines = jsonLines(run({"--json", "--report", "--write-new-file", "-r", "songs"}).out);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].at("path"), below("songs", "a.mid"));
  EXPECT_EQ(lines[0].at("new_file"), below("songs", "a1.mid"));
  EXPECT_EQ(lines[1].at("path"), below("songs", "a1.mid"));
  EXPECT_EQ(lines[1].at("copy_of"), below("songs", "a.mid"));
  EXPECT_FALSE(lines[1].contains("new_file"));
  EXPECT_EQ(snapshot(dir / "songs"), converted);
}

// A file with the copy's name that is not the copy is still a song of its
// own: it gets a copy, and the other file's copy is refused.
TEST_P(KelvaroConvertTwice, AFileNamedLikeACopyButHoldingOtherBytesIsASong) {
  write("a.mid", twoTrackSong());
  write("a1.mid", lyricSong());
  const Outcome r =
      run({"--report", "--write-new-file", "a.mid", "a1.mid", std::string("--jobs=") + GetParam()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "a1.mid: cannot write the copy of a.mid: that file is also read in this run "
            "and holds other bytes; it was left as it is\n"
            "kelvaro: 2 files: 1 read, 1 written, 0 already there, 0 already converted, "
            "1 failed\n");
  EXPECT_EQ(smf::readFile(dir / "a1.mid"), lyricSong());
  EXPECT_EQ(smf::readFile(dir / "a11.mid"), lyricSong());
}

INSTANTIATE_TEST_SUITE_P(Jobs, KelvaroConvertTwice, ::testing::Values("1", "8"));

#ifndef _WIN32
bool runsAsRoot() { return ::geteuid() == 0; }

bool sameDevice(const fs::path& a, const fs::path& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// A folder that ignores case, as on Windows, macOS and FAT sticks: a
// case-folding FUSE mount of a folder of the test's. Needs root, /dev/fuse and
// python3-fusepy; skipped where one is missing.
class KelvaroCaseInsensitiveFolder : public KelvaroCommandLine,
                                     public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (!runsAsRoot()) GTEST_SKIP() << "mounting a folder needs root";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse";
    if (std::system("/usr/bin/python3 -c 'import fusepy' 2>/dev/null") != 0)
      GTEST_SKIP() << "python3-fusepy is not installed";
    fs::create_directory(dir / "disk");
    fs::create_directory(dir / "ci");
    const std::string command = "cd " + quoted(dir.path().string()) + " && /usr/bin/python3 " +
                                quoted(KELVARO_CASEFOLD_MOUNT) + " disk ci >fuse.log 2>&1 &";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (int wait = 0; wait < 100 && sameDevice(dir / "ci", dir.path()); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (sameDevice(dir / "ci", dir.path()))
      GTEST_SKIP() << "the FUSE mount did not come up: " << smf::readFile(dir / "fuse.log");
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) std::system(("umount " + quoted((dir / "ci").string())).c_str());
  }

  Outcome runAt(std::vector<std::string> arguments) {
    arguments.push_back(std::string("--jobs=") + GetParam());
    return run(arguments);
  }

 private:
  bool mounted_ = false;
};

// X.mid's copy X1.mid is the input x1.MID there: even with --overwrite it is
// read, not replaced, and the run says why.
TEST_P(KelvaroCaseInsensitiveFolder, AnInputNamedLikeTheCopyInOtherCaseIsNeverReplaced) {
  write("ci/X.mid", twoTrackSong());
  write("ci/x1.MID", lyricSong());
  const Outcome r = runAt({"--report", "--write-new-file", "--overwrite", "ci/X.mid", "ci/x1.MID"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ci/X1.mid: cannot write the copy of ci/X.mid: that file is also read in this "
            "run and holds other bytes; it was left as it is\n"
            "kelvaro: 2 files: 1 read, 1 written, 0 already there, 0 already converted, "
            "1 failed\n");
  EXPECT_EQ(smf::readFile(dir / "disk" / "x1.MID"), lyricSong());
}

// a.kar and A.mid have copies a1.mid and A1.mid, one name there: the first
// file's copy is written and the second is refused, at every --jobs.
TEST_P(KelvaroCaseInsensitiveFolder, CopyNamesThatDifferInCaseAloneAreOneName) {
  write("ci/A.mid", lyricSong());
  write("ci/a.kar", twoTrackSong());
  const Outcome r = runAt({"--report", "--write-new-file", "--overwrite", "-r", "ci"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "ci/a1.mid: cannot write the copy of ci/a.kar: ci/A.mid, earlier in this run, "
            "has a copy of the same name; nothing was written\n"
            "kelvaro: 2 files: 1 read, 1 written, 0 already there, 0 already converted, "
            "1 failed\n");
  EXPECT_EQ(smf::readFile(dir / "disk" / "A1.mid"), lyricSong());
  EXPECT_EQ(snapshot(dir / "disk").size(), 3u);
}

// The recipe run twice on that disk too.
TEST_P(KelvaroCaseInsensitiveFolder, TheRecipeRunTwiceChangesNothing) {
  write("ci/Song.MID", twoTrackSong());
  ASSERT_EQ(runAt({"--report", "--write-new-file", "-r", "ci"}).status, 0);
  const auto converted = snapshot(dir / "disk");
  const Outcome again = runAt({"--report", "--write-new-file", "-r", "ci"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err,
            "kelvaro: 2 files: 2 read, 0 written, 1 already there, 1 already "
            "converted, 0 failed\n");
  EXPECT_EQ(snapshot(dir / "disk"), converted);
}

INSTANTIATE_TEST_SUITE_P(Jobs, KelvaroCaseInsensitiveFolder, ::testing::Values("1", "8"));

// The same folder reached by two paths (a bind mount, a share mounted twice):
// the copy of one/X.mid is two/X1.mid, an input, and is left as it is.
TEST_F(KelvaroCommandLine, TheSameFolderByTwoPathsLosesNoInput) {
  if (!runsAsRoot()) GTEST_SKIP() << "a bind mount needs root";
  fs::create_directory(dir / "one");
  fs::create_directory(dir / "two");
  if (std::system(("mount --bind " + quoted((dir / "one").string()) + " " +
                   quoted((dir / "two").string()) + " 2>/dev/null")
                      .c_str()) != 0)
    GTEST_SKIP() << "mount --bind is not allowed here";
  write("one/X.mid", twoTrackSong());
  write("one/X1.mid", lyricSong());
  const Outcome r = run({"--report", "--write-new-file", "--overwrite", "one/X.mid", "two/X1.mid"});
  std::system(("umount " + quoted((dir / "two").string())).c_str());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(smf::readFile(dir / "one" / "X1.mid"), lyricSong());
  EXPECT_NE(r.err.find("one/X1.mid: cannot write the copy of one/X.mid: that file is also read"),
            std::string::npos)
      << r.err;
}
#endif

}  // namespace
