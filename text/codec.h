// One character encoding as the system's converter knows it (iconv on Linux,
// the code pages on Windows), turned into UTF-8 and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvaro {

class Codec {
 public:
  // valid() is false when the system does not know the name.
  explicit Codec(const std::string& name);
  ~Codec();
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;

  bool valid() const;
  // Appends the UTF-8 of bytes to out. An invalid or cut-off sequence becomes
  // U+FFFD; returns how many there were.
  std::size_t decode(std::string_view bytes, std::string& out);
  // The UTF-8 text in this encoding; a character it lacks becomes '?'.
  std::string encode(std::string_view utf8);
  // Whether the byte starts a character of more than one byte.
  bool isLeadByte(unsigned char byte);

 private:
  struct Handle;
  Handle* handle_;
};

// The names this converter takes, said for the command line's help (the
// NAME of --encoding): they differ by system.
const char* EncodingNamesHelp();

}  // namespace kelvaro
