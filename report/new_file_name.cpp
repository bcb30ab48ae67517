// The rewritten copy's name: the scanned path less its last four characters,
// then "1.mid". "Characters" are code points where the name can be read as
// Unicode (UTF-8 bytes on POSIX, UTF-16 on Windows), so a name ending in
// accented letters is not cut inside a letter; a POSIX name that is not valid
// UTF-8 is cut by bytes.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "report/sysex_scan.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

constexpr std::size_t kCharactersCut = 4;

// Where the last `count` characters of the name begin; one form per native
// path string type.
[[maybe_unused]] std::size_t startOfLast(std::string_view name, std::size_t count) {
  if (!IsValidUtf8(name)) return name.size() > count ? name.size() - count : 0;
  std::size_t pos = name.size();
  for (std::size_t n = 0; n < count && pos > 0; ++n) {
    do {
      --pos;
    } while (pos > 0 && IsUtf8Continuation(static_cast<unsigned char>(name[pos])));
  }
  return pos;
}

[[maybe_unused]] std::size_t startOfLast(std::wstring_view name, std::size_t count) {
  auto isHighSurrogate = [](wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto isLowSurrogate = [](wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  std::size_t pos = name.size();
  for (std::size_t n = 0; n < count && pos > 0; ++n) {
    --pos;
    if (pos > 0 && isLowSurrogate(name[pos]) && isHighSurrogate(name[pos - 1])) --pos;
  }
  return pos;
}

}  // namespace

// The cut stays inside the file name: a name of four characters or fewer
// gives "1.mid" in the same folder rather than cutting into the folder's path
// and writing somewhere else.
std::filesystem::path NewFileName(const std::filesystem::path& scanned) {
  const auto name = scanned.filename().native();
  std::filesystem::path newName(name.substr(0, startOfLast(name, kCharactersCut)));
  newName += "1.mid";
  std::filesystem::path result = scanned;
  result.replace_filename(newName);
  return result;
}

}  // namespace kelvaro
