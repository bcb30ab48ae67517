#include "cli/output_writer.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace kelvaro {

std::size_t CompleteUtf8Length(std::string_view bytes) {
  // A sequence is at most four bytes, so only the last three can begin an
  // incomplete one.
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = 1;
    if ((byte & 0xE0) == 0xC0) {
      length = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4;
    }
    return length > back ? size - back : size;
  }
  return size;
}

#ifdef _WIN32

// Binary mode, so that "\n" is not written as "\r\n". A console gets its text
// through WriteConsoleW, which shows every letter whatever the code page.
OutputWriter::OutputWriter(std::FILE* file) : file_(file) {
  const int descriptor = _fileno(file);
  _setmode(descriptor, _O_BINARY);
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) console_ = handle;
}

bool OutputWriter::write(std::string_view bytes) {
  if (console_ != nullptr) return writeToConsole(bytes, false);
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool OutputWriter::flush() {
  // A cut letter that never got its end goes out as U+FFFD.
  if (console_ != nullptr && !pending_.empty() && !writeToConsole({}, true)) return false;
  return std::fflush(file_) == 0;
}

// Text that is not UTF-8 becomes U+FFFD; the command line writes only UTF-8.
// A letter cut by the end of the bytes waits for the next write, unless this
// is the last.
bool OutputWriter::writeToConsole(std::string_view bytes, bool last) {
  if (std::fflush(file_) != 0) return false;  // earlier stdio output first
  pending_.append(bytes);
  const std::size_t whole = last ? pending_.size() : CompleteUtf8Length(pending_);
  if (whole == 0) return true;
  const int length = static_cast<int>(whole);
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, pending_.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, pending_.data(), length, wide.data(), wideLength);
  pending_.erase(0, whole);
  for (std::size_t done = 0; done < wide.size();) {
    // Consoles take a bounded amount per call.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
    DWORD written = 0;
    if (!WriteConsoleW(console_, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

#else

OutputWriter::OutputWriter(std::FILE* file) : file_(file) {}

bool OutputWriter::write(std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool OutputWriter::flush() { return std::fflush(file_) == 0; }

#endif

}  // namespace kelvaro
