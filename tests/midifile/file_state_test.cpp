// A file known by what the system says it is: its identity through any name,
// a change noticed before a copy of it takes its name, and a file that is no
// MIDI file refused from its first bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "component_fixture.h"
#include "midifile/file_state.h"
#include "midifile/smf_layout.h"
#include "midifile/temporary_file_registry.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using namespace kelvaro::testing;
using smf::Bytes;
using namespace std::string_literals;

Bytes song() {
  smf::Track t;
  t.trackName("Setup").sysex(0, smf::bytes({0x41, 0x10, 0x42, 0x12, 0xF7})).endOfTrack();
  return smf::file(0, 96, {t});
}

TEST(StateOfFile, OneIdentityForEveryNameOfAFile) {
  smf::TempDir dir;
  smf::writeFile(dir / "a.mid", song());
  smf::writeFile(dir / "b.mid", song());
  std::error_code error;
  fs::create_hard_link(dir / "a.mid", dir / "linked.mid", error);
  if (error) GTEST_SKIP() << "no hard links here: " << error.message();

  const auto a = StateOfFile(dir / "a.mid");
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->regular);
  EXPECT_EQ(a->size, song().size());
  EXPECT_EQ(StateOfFile(dir / "linked.mid")->identity, a->identity);
  EXPECT_EQ(StateOfFile(dir.path() / "." / "a.mid")->identity, a->identity);
  EXPECT_NE(StateOfFile(dir / "b.mid")->identity, a->identity);
  EXPECT_FALSE(StateOfFile(dir / "absent.mid"));
  EXPECT_TRUE(StateOfFile(dir.path())->folder);
}

// A copy is made from the bytes read; if the source changes before the copy
// takes its name, the copy would be of a version the file no longer holds.
TEST(ChangedWhileRead, NoCopyOfAFileChangedBeforeTheCopyIsInPlace) {
  smf::TempDir dir;
  MidiFileComponent mf;
  openBytes(mf, dir, song());
  smf::writeFile(dir / "song.mid", song() + "later bytes");
  mf.FilePath(dir / "song1.mid");
  try {
    mf.Operation(kOperationWrite);
    FAIL() << "the copy was written";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(e.code(), ErrorCode::WriteFailed);
    EXPECT_EQ(std::string(e.what()), (dir / "song.mid").string() + " changed while it was read");
  }
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path());
  EXPECT_EQ(names, std::vector<fs::path>{dir / "song.mid"});
}

struct StartCase {
  const char* name;
  Bytes start;
  bool refused;
};

class NotMidiByItsStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(NotMidiByItsStartTest, RefusesOnlyWhatNoMoreBytesCouldMend) {
  const Bytes& start = GetParam().start;
  const auto error =
      NotMidiByItsStart(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
  EXPECT_EQ(error.has_value(), GetParam().refused);
  // What it refuses, the whole file's read refuses with the same words.
  if (error) {
    const auto whole =
        ReadSmfLayout(reinterpret_cast<const std::uint8_t*>(start.data()), start.size());
    ASSERT_TRUE(whole.error);
    EXPECT_EQ(error->cause, whole.error->cause);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NotMidiByItsStartTest,
    ::testing::Values(StartCase{"midiHeader", "MThd\0\0\0\x06\0\0\0\x01"s, false},
                      StartCase{"rmid", "RIFF\x10\0\0\0RMID"s, false},
                      StartCase{"riffCutShort", "RIFF\x10\0"s, false},
                      StartCase{"riffNotRmid", "RIFF\x10\0\0\0WAVE"s, true},
                      StartCase{"text", "this is not MIDI"s, true}, StartCase{"empty", ""s, true},
                      StartCase{"headerCutShort", "MTh"s, true}),
    [](const auto& instance) { return std::string(instance.param.name); });

#ifndef _WIN32
// A FIFO given as a file has no size to check the read against: it is
// refused at once, without waiting for a writer.
TEST(NotAFile, AFifoIsRefusedWithoutBeingOpened) {
  smf::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.mid").c_str(), 0644), 0);
  MidiFileComponent mf;
  mf.FilePath(dir / "pipe.mid");
  try {
    mf.Operation(kOperationOpen);
    FAIL() << "opened";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(e.code(), ErrorCode::FileUnreadable);
    EXPECT_EQ(std::string(e.what()),
              (dir / "pipe.mid").string() +
                  ": cannot open: it is not a regular file (a FIFO, a device or a socket)");
  }
}

// The files a signal removes are not bounded by a table: a program ending
// with more temporary files than threads ever were (here 600) removes them
// all. In a child, as the removal refuses any later temporary file.
TEST(TemporaryFiles, EveryOneNotedIsRemovedHoweverMany) {
  smf::TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 600; ++i) {
      const fs::path file = dir / (".kelvaro-" + std::to_string(i));
      smf::writeFile(file, "partial");
      HoldTemporaryFile(NoteTemporaryFile(file));
    }
    RemoveTemporaryFiles();
    ::_exit(NoteTemporaryFile(dir / "later") == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a file noted after the end";
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A large file that is no MIDI file is refused from its first bytes, not
// read whole into memory first.
TEST(NotMidi, ALargeFileIsRefusedBeforeItIsRead) {
  smf::TempDir dir;
  smf::writeFile(dir / "big.mid", "not a MIDI file at all");
  fs::resize_file(dir / "big.mid", std::uintmax_t{1} << 30);  // sparse: no disk used
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  MidiFileComponent mf;
  mf.FilePath(dir / "big.mid");
  try {
    mf.Operation(kOperationOpen);
    FAIL() << "opened";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(e.code(), ErrorCode::NotMidiFile);
  }
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the peak";
}
#endif

}  // namespace
}  // namespace kelvaro
