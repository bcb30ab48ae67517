// Writing the command line's text, UTF-8 with "\n" line ends, to standard
// output or standard error. The bytes go out as they are on every system (no
// "\r" added on Windows); only a Windows console, which would show each byte
// as a character of its code page, is given the text as UTF-16.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kelvaro {

class OutputWriter {
 public:
  explicit OutputWriter(std::FILE* file);
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Writes the bytes; false when the write failed, with errno saying why.
  bool write(std::string_view bytes);
  // Writes anything held back and flushes the stream; false on failure.
  bool flush();

 private:
  bool writeToConsole(std::string_view bytes, bool last);

  std::FILE* file_;
  void* console_;        // the Windows console the stream shows on, if any
  std::string pending_;  // a letter cut in two by the end of a write to it
};

// Writes a short text, such as a message, at once; false when that failed.
bool WriteText(std::FILE* file, std::string_view text);

// How many leading bytes of the text end on a whole UTF-8 sequence: all of
// them, less a last sequence that is begun but not complete.
std::size_t CompleteUtf8Length(std::string_view bytes);

}  // namespace kelvaro
