/*
 * The Windows side of the stream helpers, built on the C runtime's descriptors and the console
 * API. ConsoleOf tells a console by whether GetConsoleMode succeeds on the stream's handle, and
 * WriteToConsole converts UTF-8 to UTF-16 and writes it in pieces. UseParentConsole attaches to
 * the parent's console only for the standard streams without a handle.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "cli/console_streams.h"

namespace kelvaro {

void UseBinaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void* ConsoleOf(std::FILE* stream) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) return handle;
  return nullptr;
}

bool WriteToConsole(void* console, std::string_view utf8) {
  if (utf8.empty()) return true;
  const int length = static_cast<int>(utf8.size());
  // With no buffer, the call returns the count of UTF-16 units needed; with no flags given,
  // invalid UTF-8 becomes U+FFFD.
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), wideLength);
  for (std::size_t done = 0; done < wide.size();) {
    // Consoles take a bounded amount per call.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    // A write of 0 units counts as failure, so the loop cannot spin without progress.
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

void UseParentConsole() {
  auto leadsSomewhere = [](DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
  };
  const bool outputSet = leadsSomewhere(STD_OUTPUT_HANDLE);
  const bool errorSet = leadsSomewhere(STD_ERROR_HANDLE);
  if (outputSet && errorSet) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!outputSet) std::freopen("CONOUT$", "w", stdout);
  if (!errorSet) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace kelvaro
