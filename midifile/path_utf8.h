// A path as it is shown in messages, reports and the command line's output:
// the bytes of its UTF-8 form, on every system (a Windows path is UTF-16).
#pragma once

#include <filesystem>
#include <string>

namespace kelvaro {

inline std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace kelvaro
