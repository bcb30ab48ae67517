/*
 * Builds LRC text from timed lyrics: header tags, then each lyric line stamped with its start
 * time, plus a stamp before each syllable in the enhanced form. Every time stamp goes through
 * LrcTime, which rounds to the nearest hundredth of a second.
 */
#include "lyrics/lrc_text.h"

#include <charconv>

#include "version.h"

namespace kelvaro {
namespace {

void appendTag(std::string& out, const char* name, const std::string& value) {
  out += '[';
  out += name;
  out += ':';
  out += value;
  out += "]\n";
}

// At least two digits: 7 gives "07", 123 gives "123".
std::string twoDigits(std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  std::string text(digits, end);
  // Pads only up to two digits. Longer numbers such as 123 stay whole, so minutes past 99 print in
  // full.
  if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
  return text;
}

}  // namespace

std::string LrcTime(std::int64_t micros) {
  if (micros < 0) micros = 0;
  // Rounds to the nearest hundredth. For example, 65,005,000 µs plus 5000 gives 6501 hundredths: 1
  // minute, 5 seconds and 1 hundredth, written "01:05.01".
  const std::int64_t hundredths = (micros + 5000) / 10000;
  return twoDigits(hundredths / 6000) + ':' + twoDigits(hundredths / 100 % 60) + '.' +
         twoDigits(hundredths % 100);
}

std::string LrcText(const TimedLyrics& lyrics, LrcForm form) {
  std::string out;
  if (lyrics.title) appendTag(out, "ti", *lyrics.title);
  if (lyrics.artist) appendTag(out, "ar", *lyrics.artist);
  if (lyrics.language) appendTag(out, "la", *lyrics.language);
  // Rounds the length to the nearest whole second. For example, 89,600,000 µs gives 90 s, written
  // "01:30".
  const std::int64_t seconds = (lyrics.lengthMicros + 500000) / 1000000;
  appendTag(out, "length", twoDigits(seconds / 60) + ':' + twoDigits(seconds % 60));
  // The version is joined to the literal by adjacent-literal concatenation, so KELVARO_VERSION
  // must expand to a string literal.
  appendTag(out, "re", "Kelvaro " KELVARO_VERSION);
  for (const TimedLine& line : lyrics.lines) {
    out += '[';
    out += LrcTime(line.micros);
    out += ']';
    // Syllable texts are joined with nothing between them. Any spaces between words must already
    // be inside the texts, in both forms.
    for (const TimedSyllable& syllable : line.syllables) {
      if (form == LrcForm::EnhancedLrc) {
        out += '<';
        out += LrcTime(syllable.micros);
        out += '>';
      }
      out += syllable.text;
    }
    out += '\n';
  }
  return out;
}

}  // namespace kelvaro
