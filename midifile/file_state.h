// What the system says a file is, rather than what it is called: the same
// file reached by two names (a link, a bind mount, a name in other case on a
// disk that ignores case) has one identity, and a file that was changed has
// another size, time or identity. Device and inode on POSIX, volume serial
// and file ID on Windows; each system's implementation is in its own file
// (file_state_posix.cpp, file_state_win32.cpp), picked by the build.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kelvaro {

struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t fileHigh = 0;  // the upper half of a 128-bit file ID; 0 elsewhere
  std::uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

struct FileState {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the unit of FileClockNow
  unsigned permissions = 0;   // the permission bits (rwx for owner, group, others)
  bool regular = false;       // a regular file (not a folder, FIFO, device, socket)
  bool folder = false;
  // The same file with the same contents, as far as the system tells.
  bool sameContentAs(const FileState& other) const {
    return identity == other.identity && size == other.size && modified == other.modified;
  }
};

// The file that path names, links followed; nullopt when there is none or it
// cannot be learnt.
std::optional<FileState> StateOfFile(const std::filesystem::path& path);

// The clock the system stamps files with, in the unit of FileState::modified:
// coarse is what a write at this moment stamps at the earliest, fine the
// latest. A file stamped between a read's coarse start and its fine end may
// have changed during the read without its stamp showing it.
std::int64_t FileClockNowCoarse();
std::int64_t FileClockNowFine();

}  // namespace kelvaro
