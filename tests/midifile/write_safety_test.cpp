// Writing the copy never costs the user a file: any name the copy may have
// can be written, and a copy that is the source under another name is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "component_fixture.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using namespace kelvaro::testing;
using smf::bytes;
using smf::Bytes;

const Bytes kGsReset = bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
const Bytes kGmOn = bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});

Bytes songWith(const Bytes& sysExData) {
  smf::Track t;
  t.trackName("Setup").sysex(0, sysExData).endOfTrack();
  return smf::file(0, 96, {t});
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void replaceFirstSysEx(MidiFileComponent& mf) {
  mf.CurrentTrack(1);
  mf.CurrentMessage(2);
  mf.SysExData(kGmOn);
  mf.Operation(kOperationStoreSysEx);
}

// Names of 254 bytes, the longest whose copy ("1.mid" in place of the last
// four characters: one byte more) a 255-byte file system still holds.
struct LongName {
  const char* name;
  std::string source;
  std::string copy;
};

// From UTF-8 bytes on every platform (a plain string is read in the local
// code page on Windows).
fs::path utf8Name(const std::string& bytes) {
  return fs::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string thai(std::size_t letters) {
  std::string out;
  for (std::size_t i = 0; i < letters; ++i) out += "\xE0\xB8\x81";  // U+0E01, 3 bytes
  return out;
}

class LongNames : public ::testing::TestWithParam<LongName> {};

TEST_P(LongNames, TheCopyOfTheLongestNameIsWritten) {
  const LongName& c = GetParam();
  ASSERT_EQ(c.source.size(), 254u);
  ASSERT_EQ(c.copy.size(), 255u);
  smf::TempDir dir;
  MidiFileComponent mf;
  smf::writeFile(dir.path() / utf8Name(c.source), songWith(kGsReset));
  mf.FilePath(dir.path() / utf8Name(c.source));
  mf.Operation(kOperationOpen);
  replaceFirstSysEx(mf);
  mf.FilePath(dir.path() / utf8Name(c.copy));
  mf.Operation(kOperationWrite);
  EXPECT_EQ(smf::readFile(dir.path() / utf8Name(c.copy)), songWith(kGmOn));
  std::vector<std::string> expected{c.source, c.copy};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, LongNames,
                         ::testing::Values(LongName{"Ascii", std::string(250, 'a') + ".kar",
                                                    std::string(250, 'a') + "1.mid"},
                                           LongName{"ThreeByteLetters", "a" + thai(83) + ".kar",
                                                    "a" + thai(83) + "1.mid"}),
                         [](const auto& param) { return std::string(param.param.name); });

// The source song.mid and the copy song1.mid, one the other under another
// name.
enum class Link { SourceToCopy, CopyToSource, HardLink };

struct SameFileCase {
  const char* name;
  Link link;
};

class SameFile : public ::testing::TestWithParam<SameFileCase> {};

TEST_P(SameFile, CopyOverItsOwnSourceIsRefusedAndNothingChanges) {
  smf::TempDir dir;
  const Bytes original = songWith(kGsReset);
  std::error_code linked;
  switch (GetParam().link) {
    case Link::SourceToCopy:
      smf::writeFile(dir / "song1.mid", original);
      fs::create_symlink("song1.mid", dir / "song.mid", linked);
      break;
    case Link::CopyToSource:
      smf::writeFile(dir / "song.mid", original);
      fs::create_symlink("song.mid", dir / "song1.mid", linked);
      break;
    case Link::HardLink:
      smf::writeFile(dir / "song.mid", original);
      fs::create_hard_link(dir / "song.mid", dir / "song1.mid", linked);
      break;
  }
  if (linked) GTEST_SKIP() << "links cannot be made here: " << linked.message();
  MidiFileComponent mf;
  std::string announced;
  mf.onError([&](ErrorCode, const std::string& message) { announced = message; });
  mf.FilePath(dir / "song.mid");
  mf.Operation(kOperationOpen);
  replaceFirstSysEx(mf);
  mf.FilePath(dir / "song1.mid");
  try {
    mf.Operation(kOperationWrite);
    FAIL() << "the copy was written over its own source";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(e.code(), ErrorCode::WriteFailed);
    const std::string message = e.what();
    EXPECT_EQ(announced, message);
    EXPECT_NE(message.find((dir / "song1.mid").string() + ": "), std::string::npos) << message;
    EXPECT_NE(message.find("same file as " + (dir / "song.mid").string()), std::string::npos)
        << message;
  }
  EXPECT_EQ(smf::readFile(dir / "song.mid"), original);
  EXPECT_EQ(smf::readFile(dir / "song1.mid"), original);
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"song.mid", "song1.mid"}));
  EXPECT_EQ(fs::is_symlink(dir / "song.mid"), GetParam().link == Link::SourceToCopy);
  EXPECT_EQ(fs::is_symlink(dir / "song1.mid"), GetParam().link == Link::CopyToSource);
}

INSTANTIATE_TEST_SUITE_P(
    Links, SameFile,
    ::testing::Values(SameFileCase{"SourceIsALinkToTheCopy", Link::SourceToCopy},
                      SameFileCase{"CopyIsALinkToTheSource", Link::CopyToSource},
                      SameFileCase{"HardLink", Link::HardLink}),
    [](const auto& param) { return std::string(param.param.name); });

// A copy name that links to some other file is replaced by the copy; the
// file it linked to stays.
TEST(SameFileCheck, ALinkToAnotherFileIsReplacedByTheCopy) {
  smf::TempDir dir;
  smf::writeFile(dir / "other.mid", "old contents");
  std::error_code linked;
  fs::create_symlink("other.mid", dir / "song1.mid", linked);
  if (linked) GTEST_SKIP() << "links cannot be made here: " << linked.message();
  MidiFileComponent mf;
  openBytes(mf, dir, songWith(kGsReset));
  replaceFirstSysEx(mf);
  mf.FilePath(dir / "song1.mid");
  mf.Operation(kOperationWrite);
  EXPECT_EQ(smf::readFile(dir / "song1.mid"), songWith(kGmOn));
  EXPECT_FALSE(fs::is_symlink(dir / "song1.mid"));
  EXPECT_EQ(smf::readFile(dir / "other.mid"), "old contents");
  EXPECT_EQ(smf::readFile(dir / "song.mid"), songWith(kGsReset));
}

#ifdef _WIN32
// Another program holding the target open without sharing: the user reads
// why, and the target and the folder stay as they were.
TEST(WriteOverHeldFile, SaysTheFileIsInUseAndLeavesItAsItWas) {
  smf::TempDir dir;
  smf::writeFile(dir / "held.mid", "old contents");
  MidiFileComponent mf;
  openBytes(mf, dir, songWith(kGsReset));
  const HANDLE held = CreateFileW((dir / "held.mid").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  mf.FilePath(dir / "held.mid");
  try {
    mf.Operation(kOperationWrite);
    ADD_FAILURE() << "a file held open was replaced";
  } catch (const MidiFileError& e) {
    EXPECT_NE(std::string(e.what()).find("in use by another program"), std::string::npos)
        << e.what();
  }
  CloseHandle(held);
  EXPECT_EQ(smf::readFile(dir / "held.mid"), "old contents");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"held.mid", "song.mid"}));
}
#else
// A file written over keeps its permissions; a new one gets those any new
// file gets (0666 less the umask), not the temporary file's.
TEST(WritePermissions, KeptForAFileWrittenOverUsualForANewOne) {
  const mode_t umaskNow = ::umask(0);
  ::umask(umaskNow);
  smf::TempDir dir;
  smf::writeFile(dir / "kept.mid", "old contents");
  fs::permissions(dir / "kept.mid",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  MidiFileComponent mf;
  openBytes(mf, dir, songWith(kGsReset));
  mf.FilePath(dir / "kept.mid");
  mf.Operation(kOperationWrite);
  mf.FilePath(dir / "new.mid");
  mf.Operation(kOperationWrite);
  EXPECT_EQ(fs::status(dir / "kept.mid").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(fs::status(dir / "new.mid").permissions(), static_cast<fs::perms>(0666 & ~umaskNow));
  EXPECT_EQ(smf::readFile(dir / "kept.mid"), songWith(kGsReset));
}
#endif

}  // namespace
}  // namespace kelvaro
