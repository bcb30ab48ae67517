#include "text/encoding_guess.h"

#include <uchardet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "text/codec.h"
#include "text/text_decoder.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

constexpr std::size_t kSampleLimit = 16 * 1024;
// Events asked about one by one when the answer for all of them fails.
constexpr std::size_t kSecondGuessEvents = 200;

constexpr std::string_view kLatinTag = "{@LATIN}";
constexpr std::string_view kJapaneseTag = "{@JP}";

// Text holds no control bytes but tab, CR and LF; MIDI data taken for text
// by mistake is full of them.
bool looksLikeText(std::string_view bytes) {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
  });
}

std::string detectorAnswer(std::string_view bytes) {
  uchardet_t detector = uchardet_new();
  std::string answer;
  if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
    uchardet_data_end(detector);
    answer = uchardet_get_charset(detector);
  }
  uchardet_delete(detector);
  return answer;
}

// Decoded without an invalid sequence and without C1 controls or private
// use characters, which text in the right encoding never holds.
std::optional<std::string> cleanReading(std::string_view bytes, const TextEncoding& encoding) {
  std::string utf8;
  if (encoding.kind == TextEncoding::Kind::Utf8) {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    utf8.assign(bytes);
  } else {
    Codec codec(encoding.name);
    if (codec.decode(bytes, utf8) != 0) return std::nullopt;
  }
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
    if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) return std::nullopt;   // U+0080..U+009F
    if (b0 == 0xEE || (b0 == 0xEF && b1 < 0xA4)) return std::nullopt;  // U+E000..U+F8FF
  }
  return utf8;
}

// Whether every character outside ASCII in a reading is Latin (U+00A0 to
// U+024F, U+1E00 to U+1E9F) or punctuation: the reading of a Western or
// Central European code page. Vietnamese letters (U+1EA0 on) and combining
// accents, as Windows-1258 reads, are not Latin for this purpose.
bool isLatinReading(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += length;
    const bool latin = (c >= 0xA0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1E9F) ||
                       (c >= 0x2000 && c <= 0x20CF) || c == 0x2122 || c == 0x02C6 || c == 0x02DC;
    if (!latin) return false;
  }
  return true;
}

bool isWindows1252Letter(unsigned char b) {
  if (b < 0x80) return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
  switch (b) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      return b >= 0xC0 && b != 0xD7 && b != 0xF7;
  }
}

// Whether the bytes read as Western text in Windows-1252: no byte the code
// page leaves undefined, and few symbols (superscripts, currency signs,
// "¿", "×") straight after a letter, where Polish ą, ł, ż or Shift-JIS
// half-width katakana read as Windows-1252 put them.
bool readsAsWindows1252(std::string_view bytes) {
  std::size_t nonAscii = 0;
  std::size_t symbolsAfterLetters = 0;
  unsigned char previous = ' ';
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return false;
    if (b >= 0x80) {
      ++nonAscii;
      const bool symbol =
          (b >= 0xA1 && b <= 0xBF && !isWindows1252Letter(b)) || b == 0xD7 || b == 0xF7;
      if (symbol && isWindows1252Letter(previous)) ++symbolsAfterLetters;
    }
    previous = b;
  }
  return symbolsAfterLetters * 10 <= nonAscii;
}

// The Windows code pages of the ISO and Mac scripts the detector may name:
// karaoke files were written on Windows, and the two agree on most letters
// (Mac Cyrillic and Windows-1251 on the lower case), so short text cannot
// tell them apart.
constexpr std::pair<std::string_view, std::string_view> kWindowsSiblings[] = {
    {"ISO-8859-2", "CP1250"}, {"ISO-8859-6", "CP1256"}, {"ISO-8859-7", "CP1253"},
    {"ISO-8859-8", "CP1255"}, {"ISO-8859-9", "CP1254"}, {"ISO-8859-13", "CP1257"},
    {"MAC-CYRILLIC", "CP1251"}, {"MAC-CENTRALEUROPE", "CP1250"},
};

// The detector's answer as an encoding we read, when it reads the text well.
std::optional<TextEncoding> acceptable(const std::string& answer, std::string_view text) {
  if (answer.empty()) return std::nullopt;
  for (const auto& [iso, windows] : kWindowsSiblings) {
    if (answer == iso) {
      if (auto sibling = acceptable(std::string(windows), text)) return sibling;
    }
  }
  std::optional<TextEncoding> encoding = FindEncoding(answer);
  if (!encoding) return std::nullopt;
  const std::optional<std::string> reading = cleanReading(text, *encoding);
  if (!reading) return std::nullopt;
  const bool latin = encoding->kind == TextEncoding::Kind::SingleByte && isLatinReading(*reading);
  if (latin && readsAsWindows1252(text)) return Windows1252Encoding();
  if (*encoding == Windows1252Encoding() && !readsAsWindows1252(text)) return std::nullopt;
  return encoding;
}

// The answers for the events one by one, most frequent first.
std::vector<std::string> answersByEvent(std::string_view sample, const std::string& rejected) {
  std::map<std::string, std::size_t> votes;
  std::size_t asked = 0;
  while (!sample.empty() && asked < kSecondGuessEvents) {
    const std::size_t end = sample.find('\n');
    const std::string_view event = sample.substr(0, end);
    sample.remove_prefix(end == std::string_view::npos ? sample.size() : end + 1);
    if (IsAscii(event)) continue;
    ++asked;
    std::string answer = detectorAnswer(event);
    if (!answer.empty() && answer != rejected) ++votes[answer];
  }
  std::vector<std::pair<std::string, std::size_t>> ranked(votes.begin(), votes.end());
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> answers;
  for (auto& [answer, count] : ranked) answers.push_back(answer);
  return answers;
}

// Half-width katakana, one byte each in Shift-JIS (A1 to DF), which the
// detector does not know on their own.
bool isHalfWidthKatakana(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x80 || (b >= 0xA1 && b <= 0xDF);
  });
}

std::uint32_t readLength(const unsigned char*& p, const unsigned char* end, bool& ok) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4 && p < end; ++i) {
    const unsigned char b = *p++;
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return value;
  }
  ok = false;
  return 0;
}

}  // namespace

EncodingTag FindEncodingTag(std::string_view text) {
  if (text.starts_with(kLatinTag)) return {kLatinTag.size(), &Windows1252Encoding()};
  if (text.starts_with(kJapaneseTag)) return {kJapaneseTag.size(), &ShiftJisEncoding()};
  return {};
}

FileText GatherFileText(std::string_view fileBytes) {
  FileText found;
  const auto* begin = reinterpret_cast<const unsigned char*>(fileBytes.data());
  const auto* end = begin + fileBytes.size();
  const unsigned char* p = begin;
  while (p < end) {
    p = static_cast<const unsigned char*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    const unsigned char* at = p++;
    // A meta event follows a delta time, whose last byte is below 0x80.
    if (end - p < 2 || (at > begin && at[-1] >= 0x80)) continue;
    const unsigned char type = *p;
    if (type < 0x01 || type > 0x07) continue;
    const unsigned char* data = p + 1;
    bool ok = true;
    const std::uint32_t length = readLength(data, end, ok);
    if (!ok || length > static_cast<std::size_t>(end - data)) continue;
    const std::string_view text(reinterpret_cast<const char*>(data), length);
    if (!looksLikeText(text)) continue;
    p = data + length;
    if (IsAscii(text)) continue;
    if (FindEncodingTag(text).length != 0) continue;
    // Valid UTF-8 read as UTF-8 in a file of a single-byte encoding, and
    // would only blur the guess in a file that mixes the two.
    if (IsValidUtf8(text)) continue;
    found.allUtf8 = false;
    // Whole events only: a character cut in two would not read cleanly.
    if (found.sample.size() + text.size() < kSampleLimit) {
      found.sample.append(text);
      found.sample.push_back('\n');
    } else if (!found.sample.empty()) {
      break;  // enough to guess from
    }
  }
  return found;
}

TextEncoding GuessTextEncoding(const FileText& text) {
  if (text.allUtf8) return Utf8Encoding();
  const std::string first = detectorAnswer(text.sample);
  if (auto encoding = acceptable(first, text.sample)) return *encoding;
  for (const std::string& answer : answersByEvent(text.sample, first)) {
    if (auto encoding = acceptable(answer, text.sample)) return *encoding;
  }
  if (isHalfWidthKatakana(text.sample) && !readsAsWindows1252(text.sample)) {
    return ShiftJisEncoding();
  }
  return Windows1252Encoding();
}

}  // namespace kelvaro
