#include "text/display_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvaro {
namespace {

// Windows-1252 at 0x80..0x9F; the rest of the page is Latin-1. The five
// bytes the code page leaves undefined map to the C1 controls of the same
// value, as Windows' own conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void appendCp1252(std::string& out, std::string_view line) {
  for (char ch : line) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b < 0xA0) {
      appendUtf8(out, kCp1252High[b - 0x80]);
    } else {
      appendUtf8(out, b);
    }
  }
}

// Length of the ASCII start of bytes, eight bytes at a time: report lines are
// almost always plain ASCII.
std::size_t asciiLength(std::string_view bytes) {
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ULL) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

}  // namespace

void AppendDisplayLine(std::string& out, std::string_view line) {
  if (asciiLength(line) == line.size() || IsValidUtf8(line)) {
    out.append(line);
  } else {
    appendCp1252(out, line);
  }
}

std::string DisplayText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  DisplayTextStream stream(out);
  stream.feed(bytes);
  stream.finish();
  return out;
}

void DisplayTextStream::feed(std::string_view bytes) {
  // Reports arrive as a CR LF, then a line: both take a short way.
  if (!crPending_ && bytes.size() == 2 && bytes[0] == '\r' && bytes[1] == '\n') {
    endLine();
    return;
  }
  while (!bytes.empty()) {
    if (crPending_) {
      crPending_ = false;
      if (bytes.front() == '\n') {
        endLine();
        bytes.remove_prefix(1);
        continue;
      }
      addToLine("\r");
    }
    const std::size_t crlf = bytes.find("\r\n");
    if (crlf == std::string_view::npos) {
      // A CR at the end may be the first half of a line break.
      if (bytes.back() == '\r') {
        crPending_ = true;
        bytes.remove_suffix(1);
      }
      addToLine(bytes);
      return;
    }
    addToLine(bytes.substr(0, crlf));
    endLine();
    bytes.remove_prefix(crlf + 2);
  }
}

void DisplayTextStream::addToLine(std::string_view bytes) {
  if (held_.empty()) {
    const std::size_t ascii = asciiLength(bytes);
    out_.append(bytes.substr(0, ascii));
    bytes.remove_prefix(ascii);
  }
  held_.append(bytes);
}

void DisplayTextStream::endLine() {
  finish();
  out_.push_back('\n');
}

void DisplayTextStream::finish() {
  if (crPending_) {
    crPending_ = false;
    held_.push_back('\r');  // nothing after it: no line break
  }
  if (!held_.empty()) {
    AppendDisplayLine(out_, held_);
    held_.clear();
  }
}

void DisplayTextStream::reset() {
  held_.clear();
  crPending_ = false;
}

}  // namespace kelvaro
