// The copy reaches the disk before it takes the target's name, and the name
// reaches the disk after: the program is run under strace, and the system
// calls of --report --write-new-file are read in their order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/smf_builder.h"

namespace {

std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool straceWorks() { return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

// The strace lines, one system call each.
std::vector<std::string> tracedCalls(const smf::TempDir& dir, const std::string& arguments) {
  const auto log = dir / "strace.txt";
  const std::string command = "cd " + quoted(dir.path().string()) +
                              " && strace -qq -e trace=openat,write,fsync,fdatasync,rename," +
                              "renameat,renameat2,close -o " + quoted(log.string()) + " " +
                              quoted(KELVARO_EXECUTABLE) + " " + arguments + " >/dev/null 2>&1";
  std::vector<std::string> calls;
  if (std::system(command.c_str()) != 0) return calls;
  std::istringstream lines(smf::readFile(log));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  std::filesystem::remove(log);
  return calls;
}

// The first line at or after `from` that matches, as its index.
std::optional<std::size_t> find(const std::vector<std::string>& calls, const std::regex& pattern,
                                std::size_t from = 0, std::smatch* match = nullptr) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    std::smatch m;
    if (std::regex_search(calls[i], m, pattern)) {
      if (match) *match = m;
      return i;
    }
  }
  return std::nullopt;
}

TEST(DurableWrite, CopyIsFlushedBeforeTheRenameAndItsFolderAfter) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  smf::TempDir dir;
  smf::Track track;
  track.sysex(0, smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}))
      .endOfTrack();
  smf::writeFile(dir / "song.mid", smf::file(0, 96, {track}));
  const std::vector<std::string> calls = tracedCalls(dir, "--report --write-new-file song.mid");
  ASSERT_FALSE(calls.empty()) << "the traced run failed";

  std::smatch m;
  // The temporary file: created afresh, its name short and of fixed length.
  const auto created = find(
      calls,
      std::regex(
          R"re(openat\(.*/(\.kelvaro-[A-Za-z0-9]{6})", O_WRONLY\|O_CREAT\|O_EXCL.*\) = (\d+))re"),
      0, &m);
  ASSERT_TRUE(created) << "no temporary file was created";
  const std::string temporary = m[1];
  const std::string fd = m[2];
  const auto flushed = find(calls, std::regex("^fsync\\(" + fd + "\\)\\s+= 0"), *created);
  ASSERT_TRUE(flushed) << "the copy was never flushed to the disk";
  const auto closed = find(calls, std::regex("^close\\(" + fd + "\\)"), *flushed);
  ASSERT_TRUE(closed) << "the copy was never closed";
  const auto lastWrite = find(calls, std::regex("^write\\(" + fd + ","), *flushed);
  EXPECT_TRUE(!lastWrite || *lastWrite > *closed) << "written after it was flushed";
  const auto renamed = find(
      calls,
      std::regex("^rename(at2?)?\\(.*/" + std::regex_replace(temporary, std::regex("\\."), "\\.") +
                 "\",.*\"song1\\.mid\".*= 0"),
      *created);
  ASSERT_TRUE(renamed) << "the copy was not renamed into place";
  EXPECT_LT(*flushed, *renamed) << "renamed before it reached the disk";

  const auto folderOpened =
      find(calls, std::regex(R"re(openat\(.*O_DIRECTORY.*\) = (\d+))re"), *renamed, &m);
  ASSERT_TRUE(folderOpened) << "the folder was not opened after the rename";
  EXPECT_TRUE(
      find(calls, std::regex("^fsync\\(" + std::string(m[1]) + "\\)\\s+= 0"), *folderOpened))
      << "the folder was not flushed after the rename";
}

}  // namespace
