// How numbers and bytes are written into the report and lyrics text.
//
// Text is bytes, one character per byte. A number is written with a space in
// the place of a plus sign (7 gives " 7", -7 gives "-7"), so columns of
// numbers line up; a byte is written in upper-case hexadecimal without
// leading zeros (126 gives "7E", 9 gives "9").
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

inline void appendStrForm(std::string& out, std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  if (n >= 0) out.push_back(' ');
  out.append(digits, end);
}

inline std::string strForm(std::int64_t n) {
  std::string out;
  appendStrForm(out, n);
  return out;
}

inline void appendHexForm(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (byte >= 16) out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

inline std::string hexForm(unsigned char byte) {
  std::string out;
  appendHexForm(out, byte);
  return out;
}

// The last k characters of s; all of s when it is shorter.
inline std::string_view lastChars(std::string_view s, std::size_t k) {
  return s.size() <= k ? s : s.substr(s.size() - k);
}

}  // namespace kelvaro
