// File identity and state on Windows: the volume serial number and the file
// ID of an open handle (128 bits where the volume has them, as on ReFS), the
// size, the last write time in 100-nanosecond units, and the read-only
// attribute as the permission bits.
#include <windows.h>

#include "midifile/file_state.h"

namespace kelvaro {
namespace {

std::int64_t fileTime(const FILETIME& time) {
  return static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

// The file's own bytes, read back from the 16 bytes of a FILE_ID_128.
std::uint64_t idHalf(const FILE_ID_128& id, int half) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | id.Identifier[half * 8 + i];
  return value;
}

}  // namespace

std::optional<FileState> StateOfFile(const std::filesystem::path& path) {
  // No access but the attributes, shared every way, so that a file open in
  // another program is still seen; a folder needs the backup flag to open.
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  FILE_ID_INFO longId{};
  const bool hasLongId =
      known && GetFileInformationByHandleEx(handle, FileIdInfo, &longId, sizeof longId) != 0;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  if (!known) return std::nullopt;

  FileState state;
  if (hasLongId) {
    state.identity.volume = longId.VolumeSerialNumber;
    state.identity.fileHigh = idHalf(longId.FileId, 1);
    state.identity.file = idHalf(longId.FileId, 0);
  } else {
    state.identity.volume = info.dwVolumeSerialNumber;
    state.identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  }
  state.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  state.modified = fileTime(info.ftLastWriteTime);
  state.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  state.regular = !state.folder && type == FILE_TYPE_DISK;
  state.permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
  return state;
}

// NTFS stamps writes with the system time, which GetSystemTimeAsFileTime
// reads at its own resolution; a stamp can lag it by that much.
std::int64_t FileClockNowCoarse() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return fileTime(now) - 160'000;  // 16 ms, the usual timer interval
}

std::int64_t FileClockNowFine() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return fileTime(now);
}

}  // namespace kelvaro
