// The copy reaches the disk before it takes the target's name, and the name
// reaches the disk after: the program is run under strace, and the system
// calls of --report --write-new-file are read in their order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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
  const std::string command =
      "cd " + quoted(dir.path().string()) +
      // LeakSanitizer cannot run under ptrace.
      " && ASAN_OPTIONS=detect_leaks=0 strace -qq -e trace=openat,write,fsync,fdatasync,rename," +
      "renameat,renameat2,close -o " + quoted(log.string()) + " " + quoted(KELVARO_EXECUTABLE) +
      " " + arguments + " >/dev/null 2>&1";
  std::vector<std::string> calls;
  if (std::system(command.c_str()) != 0) return calls;
  std::istringstream lines(smf::readFile(log));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  std::filesystem::remove(log);
  return calls;
}

using Calls = std::vector<std::string>;

// The first call at or after `from` for which `matches` holds, as its index.
template <class Matches>
std::optional<std::size_t> find(const Calls& calls, Matches matches, std::size_t from = 0) {
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (matches(calls[i])) return i;
  }
  return std::nullopt;
}

bool contains(const std::string& call, const std::string& part) {
  return call.find(part) != std::string::npos;
}

// What the call returned: the number after its last "= ".
std::string result(const std::string& call) {
  const std::size_t at = call.rfind("= ");
  return at == std::string::npos ? std::string() : call.substr(at + 2);
}

// A call on one file descriptor, as "fsync(3)" or "write(3, ...".
auto callOn(const std::string& name, const std::string& fd, const char* after) {
  return [prefix = name + "(" + fd + after](const std::string& call) {
    return call.rfind(prefix, 0) == 0;
  };
}

TEST(DurableWrite, CopyIsFlushedBeforeTheRenameAndItsFolderAfter) {
  if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
  smf::TempDir dir;
  smf::Track track;
  track.sysex(0, smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}))
      .endOfTrack();
  smf::writeFile(dir / "song.mid", smf::file(0, 96, {track}));
  const Calls calls = tracedCalls(dir, "--report --write-new-file song.mid");
  ASSERT_FALSE(calls.empty()) << "the traced run failed";

  // The temporary file: created afresh, its name short and of fixed length.
  const std::string marker = "/.kelvaro-";
  const auto created = find(calls, [&](const std::string& call) {
    return call.rfind("openat(", 0) == 0 && contains(call, marker) && contains(call, "O_EXCL");
  });
  ASSERT_TRUE(created) << "no temporary file was created";
  const std::string& creation = calls[*created];
  const std::size_t nameAt = creation.find(marker) + 1;
  const std::size_t nameEnd = creation.find('"', nameAt);
  const std::string temporary = creation.substr(nameAt, nameEnd - nameAt);
  EXPECT_EQ(temporary.size(), std::string(".kelvaro-XXXXXX").size()) << temporary;
  const std::string fd = result(creation);

  // Flushed while still open: the descriptor's number is taken again later.
  const auto closed = find(calls, callOn("close", fd, ")"), *created);
  ASSERT_TRUE(closed) << "the copy was never closed";
  const auto flushed = find(calls, callOn("fsync", fd, ")"), *created);
  ASSERT_TRUE(flushed && *flushed < *closed && result(calls[*flushed]) == "0")
      << "the copy was not flushed to the disk";
  const auto lateWrite = find(calls, callOn("write", fd, ","), *flushed);
  EXPECT_TRUE(!lateWrite || *lateWrite > *closed) << "written after it was flushed";

  const auto renamed = find(
      calls,
      [&](const std::string& call) {
        return call.rfind("rename", 0) == 0 && contains(call, "/" + temporary + "\"") &&
               contains(call, "\"song1.mid\"") && result(call) == "0";
      },
      *created);
  ASSERT_TRUE(renamed) << "the copy was not renamed into place";
  EXPECT_LT(*flushed, *renamed) << "renamed before it reached the disk";

  const auto folderOpened = find(
      calls,
      [](const std::string& call) {
        return call.rfind("openat(", 0) == 0 && contains(call, "O_DIRECTORY");
      },
      *renamed);
  ASSERT_TRUE(folderOpened) << "the folder was not opened after the rename";
  const auto folderFlushed =
      find(calls, callOn("fsync", result(calls[*folderOpened]), ")"), *folderOpened);
  EXPECT_TRUE(folderFlushed && result(calls[*folderFlushed]) == "0")
      << "the folder was not flushed after the rename";
}

}  // namespace
