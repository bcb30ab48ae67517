#include "cli/control_escapes.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

bool isEscaped(unsigned char byte) { return (byte < 0x20 && byte != '\t') || byte == 0x7F; }

void appendEscape(std::string& out, unsigned char byte) {
  if (byte == '\n') {
    out += "\\n";
  } else if (byte == '\r') {
    out += "\\r";
  } else {
    out += "\\x";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0x0F]);
  }
}

// The length of the UTF-8 character at text[at], 0 when the byte there does
// not start one.
std::size_t characterLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Leads C0, C1 and F5 to FF start no valid character, so they give 0; E2 80 AE gives 3, as both
  // following bytes are 10xxxxxx.
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

char32_t codePoint(std::string_view text, std::size_t at, std::size_t length) {
  // The mask keeps the lead's payload bits, 0x7F >> 3 being 0x0F for a three-byte lead: E2 80 AE
  // gives 0x2, then 0x80, then 0x202E.
  char32_t c = static_cast<unsigned char>(text[at]) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (text[at + k] & 0x3F);
  return c;
}

bool isEscapedCharacter(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Whether text holds anything to escape, and where the first such thing is.
std::size_t firstEscaped(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = characterLength(text, at);
    if (length == 0) {
      // A byte that starts no valid character is escaped only in 80 to 9F; bytes A0 and up are
      // passed over.
      if (byte <= 0x9F) return at;
      ++at;
    } else {
      if (isEscapedCharacter(codePoint(text, at, length))) return at;
      at += length;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void AppendEscapedControlBytes(std::string& out, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto control = std::find_if(bytes.begin(), bytes.end(), [](char c) {
      return isEscaped(static_cast<unsigned char>(c));
    });
    const auto plain = static_cast<std::size_t>(control - bytes.begin());
    out.append(bytes.substr(0, plain));
    if (plain == bytes.size()) return;
    appendEscape(out, static_cast<unsigned char>(bytes[plain]));
    bytes.remove_prefix(plain + 1);
  }
}

void EscapeUnicodeControls(std::string& text) {
  // Text with nothing to escape is left untouched, with no copy; otherwise the prefix before the
  // first escape is copied once and the rest rebuilt.
  std::size_t at = firstEscaped(text);
  if (at == std::string_view::npos) return;
  std::string escaped(text, 0, at);
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // ASCII counts as one byte and never matches isEscapedCharacter, so it is copied as it is.
    const std::size_t length = byte < 0x80 ? 1 : characterLength(text, at);
    if (length == 0) {
      if (byte <= 0x9F) {
        escaped += "\\x";
        escaped.push_back(kDigits[byte >> 4]);
        escaped.push_back(kDigits[byte & 0x0F]);
      } else {
        escaped.push_back(text[at]);
      }
      ++at;
      continue;
    }
    const char32_t c = length == 1 ? byte : codePoint(text, at, length);
    if (isEscapedCharacter(c)) {
      escaped += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) escaped.push_back(kDigits[(c >> shift) & 0x0F]);
    } else {
      escaped.append(text, at, length);
    }
    at += length;
  }
  text = std::move(escaped);
}

std::string EscapeControls(std::string_view utf8) {
  std::string out;
  AppendEscapedControlBytes(out, utf8);
  EscapeUnicodeControls(out);
  return out;
}

}  // namespace kelvaro
