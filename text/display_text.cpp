#include "text/display_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/text_decoder.h"

namespace kelvaro {
namespace {

// Length of the start of bytes that every decoder copies as it is and that
// neither ends nor begins a line break: bytes below 0x80 other than CR.
// Checked eight bytes at a time, as report lines run to dozens of bytes.
std::size_t plainLength(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t crBytes = word ^ (kOnes * '\r');  // zero where a byte is CR
    if ((word | ((crBytes - kOnes) & ~crBytes)) & kHighBits) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 && bytes[i] != '\r') {
    ++i;
  }
  return i;
}

const TextDecoder& utf8Decoder() {
  static const TextDecoder decoder;
  return decoder;
}

}  // namespace

void AppendDisplayLine(std::string& out, std::string_view line) {
  AppendDisplayLine(out, line, utf8Decoder());
}

void AppendDisplayLine(std::string& out, std::string_view line, const TextDecoder& decoder) {
  if (plainLength(line) == line.size()) {
    out.append(line);
  } else {
    decoder.appendLine(out, line);
  }
}

void AppendDisplayBytes(std::string& out, std::string_view bytes, const TextDecoder& decoder) {
  if (plainLength(bytes) == bytes.size()) {
    out.append(bytes);
  } else {
    decoder.appendText(out, bytes);
  }
}

std::string DisplayText(std::string_view bytes) { return DisplayText(bytes, utf8Decoder()); }

std::string DisplayText(std::string_view bytes, const TextDecoder& decoder) {
  std::string out;
  out.reserve(bytes.size());
  DisplayTextStream stream(out, decoder);
  stream.feed(bytes);
  stream.finish();
  return out;
}

DisplayTextStream::DisplayTextStream(std::string& out) : out_(out) {}

DisplayTextStream::DisplayTextStream(std::string& out, const TextDecoder& decoder)
    : out_(out), decoder_(&decoder) {}

void DisplayTextStream::setDecoder(const TextDecoder& decoder) { decoder_ = &decoder; }

void DisplayTextStream::feed(std::string_view bytes) {
  // Most text is plain ASCII, and reports arrive as a CR LF, then a line:
  // while nothing is held, both take a short way.
  if (held_.empty() && !crPending_) {
    if (bytes.size() == 2 && bytes[0] == '\r' && bytes[1] == '\n') {
      endLine();
      return;
    }
    if (plainLength(bytes) == bytes.size()) {
      out_.append(bytes);
      return;
    }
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
  // The ASCII start of a line goes out at once; a lone CR is a character of
  // its line like any other.
  while (held_.empty() && !bytes.empty()) {
    std::size_t ascii = plainLength(bytes);
    if (ascii < bytes.size() && bytes[ascii] == '\r') ++ascii;
    if (ascii == 0) break;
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
    (decoder_ ? *decoder_ : utf8Decoder()).appendLine(out_, held_);
    held_.clear();
  }
}

void DisplayTextStream::reset() {
  held_.clear();
  crPending_ = false;
}

}  // namespace kelvaro
