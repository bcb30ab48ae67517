#include "cli/output_writer.h"

#include "cli/console_streams.h"
#include "text/utf8.h"

namespace kelvaro {

std::size_t CompleteUtf8Length(std::string_view bytes) {
  // A sequence is at most four bytes, so only the last three can begin an
  // incomplete one.
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if (IsUtf8Continuation(byte)) continue;  // look further back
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

// Binary mode, so that "\n" is not written as "\r\n".
OutputWriter::OutputWriter(std::FILE* file) : file_(file) {
  UseBinaryMode(file);
  console_ = ConsoleOf(file);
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

// A letter cut by the end of the bytes waits for the next write, unless this
// is the last.
bool OutputWriter::writeToConsole(std::string_view bytes, bool last) {
  if (std::fflush(file_) != 0) return false;  // earlier stdio output first
  pending_.append(bytes);
  const std::size_t whole = last ? pending_.size() : CompleteUtf8Length(pending_);
  if (whole == 0) return true;
  const bool written = WriteToConsole(console_, std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
  return written;
}

bool WriteText(std::FILE* file, std::string_view text) {
  OutputWriter writer(file);
  const bool written = writer.write(text);
  return writer.flush() && written;
}

}  // namespace kelvaro
