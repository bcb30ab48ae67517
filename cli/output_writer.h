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
  std::FILE* file_;
#ifdef _WIN32
  bool writeToConsole(std::string_view bytes, bool last);
  void* console_ = nullptr;  // the console's handle when the stream is one
  std::string pending_;      // a letter cut in two by the end of a write
#endif
};

// How many leading bytes of the text end on a whole UTF-8 sequence: all of
// them, less a last sequence that is begun but not complete.
std::size_t CompleteUtf8Length(std::string_view bytes);

}  // namespace kelvaro
