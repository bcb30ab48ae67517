// File identity and state on POSIX systems: stat's device, inode, size and
// modification time in nanoseconds.
#include <sys/stat.h>
#include <time.h>

#include "midifile/file_state.h"

namespace kelvaro {
namespace {

std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::int64_t clockNow(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return nanoseconds(now);
}

}  // namespace

std::optional<FileState> StateOfFile(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  FileState state;
  state.identity.volume = static_cast<std::uint64_t>(info.st_dev);
  state.identity.file = static_cast<std::uint64_t>(info.st_ino);
  state.size = static_cast<std::uint64_t>(info.st_size);
  state.modified = nanoseconds(info.st_mtim);
  state.permissions = static_cast<unsigned>(info.st_mode) & 0777u;
  state.regular = S_ISREG(info.st_mode);
  state.folder = S_ISDIR(info.st_mode);
  return state;
}

// File systems stamp with the kernel's coarse clock (one tick), or finer.
std::int64_t FileClockNowCoarse() {
#ifdef CLOCK_REALTIME_COARSE
  return clockNow(CLOCK_REALTIME_COARSE);
#else
  return clockNow(CLOCK_REALTIME) - 1'000'000'000;
#endif
}

std::int64_t FileClockNowFine() { return clockNow(CLOCK_REALTIME); }

}  // namespace kelvaro
