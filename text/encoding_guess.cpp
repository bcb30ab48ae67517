#include "text/encoding_guess.h"

#include <uchardet.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "text/codec.h"
#include "text/reading_likelihood.h"
#include "text/reading_oddities.h"
#include "text/text_decoder.h"
#include "text/utf16_text.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

constexpr std::size_t kSampleLimit = 16 * 1024;

constexpr unsigned char kTextEvent = 0x01;
constexpr unsigned char kTrackName = 0x03;
constexpr unsigned char kLyric = 0x05;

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
  } else if (encoding == Windows1252Encoding()) {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return std::nullopt;
    }
    AppendWindows1252(utf8, bytes);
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

// The encodings the guess may choose: each one known to both converters,
// iconv and the Windows code pages, so that a file shows the same
// characters on every system.
constexpr std::string_view kGuessable[] = {
    "CP1250",     "CP1251",     "CP1252",     "CP1253",     "CP1254",     "CP1255",
    "CP1256",     "CP1257",     "CP1258",     "CP874",      "CP932",      "GB18030",
    "CP950",      "CP949",      "MACINTOSH",  "KOI8-R",     "KOI8-U",     "IBM866",
    "ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-8", "ISO-8859-9", "ISO-8859-15",
};

// The Windows code pages of the ISO and Mac scripts the detector may name:
// karaoke files were written on Windows, and the two agree on most letters
// (Mac Cyrillic and Windows-1251 on the lower case), so short text cannot
// tell them apart. Scripts with no Windows code page of their own (Nordic,
// Celtic, South European) read as Western.
constexpr std::pair<std::string_view, std::string_view> kWindowsSiblings[] = {
    {"ISO-8859-2", "CP1250"},  {"ISO-8859-3", "CP1252"},        {"ISO-8859-4", "CP1257"},
    {"ISO-8859-5", "CP1251"},  {"ISO-8859-6", "CP1256"},        {"ISO-8859-7", "CP1253"},
    {"ISO-8859-8", "CP1255"},  {"ISO-8859-9", "CP1254"},        {"ISO-8859-10", "CP1252"},
    {"ISO-8859-13", "CP1257"}, {"ISO-8859-14", "CP1252"},       {"ISO-8859-15", "CP1252"},
    {"ISO-8859-16", "CP1250"}, {"MAC-CYRILLIC", "CP1251"},      {"IBM855", "CP1251"},
    {"VISCII", "CP1258"},      {"MAC-CENTRALEUROPE", "CP1250"},
};

// The Windows code page a detector's answer stands for, or the answer itself
// when the guess may choose it; empty when neither.
std::string encodingOfAnswer(const std::string& answer) {
  if (answer.empty()) return {};
  for (const auto& [other, windows] : kWindowsSiblings) {
    if (answer == other) return std::string(windows);
  }
  if (const std::optional<TextEncoding> encoding = FindEncoding(answer)) {
    const bool guessable = std::find(std::begin(kGuessable), std::end(kGuessable),
                                     encoding->name) != std::end(kGuessable);
    if (guessable) return encoding->name;
  }
  return {};
}

// How much a wrong reading's oddities (reading_oddities.h) weigh, in nats,
// beside the statistics of its characters.
constexpr double kOddityCost = 1.5;
// The detector's answer is one voice, weighed by how much text it saw: a
// tenth of a nat a byte outside ASCII, at most 6 nats. On a few bytes its
// answer is noise, and the statistics decide.
constexpr double kDetectorCostPerByte = 0.1;
constexpr double kDetectorCostLimit = 6.0;

std::size_t bytesOutsideAscii(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// Every encoding the guess may choose that reads the text cleanly, scored by
// the likelihood of its reading (reading_likelihood.h), its oddities and the
// detector's voice: the lowest cost wins, the earlier of equals.
class CandidateRace {
 public:
  CandidateRace(std::string_view text, std::string detectorAnswer)
      : text_(text),
        detector_(std::move(detectorAnswer)),
        detectorWeight_(
            std::min(kDetectorCostLimit,
                     kDetectorCostPerByte * static_cast<double>(bytesOutsideAscii(text)))) {}

  void consider(std::string_view name) {
    std::optional<TextEncoding> encoding = FindEncoding(name);
    if (!encoding) return;
    const std::optional<std::string> reading = cleanReading(text_, *encoding);
    if (!reading) return;
    double cost = ReadingCost(*reading, *encoding) + kOddityCost * OdditiesOfReading(*reading);
    // A reading the same as Windows-1252's ("Don’t" in Windows-1250, "rõõm"
    // in Baltic) is taken as Western, with the likelihood of the languages
    // that explain it best: the menu says Western, and text further on
    // reads as the most common script does.
    if (!western_) western_ = cleanReading(text_, Windows1252Encoding()).value_or("");
    if (*reading == *western_) encoding = Windows1252Encoding();
    if (encoding->name == detector_) cost -= detectorWeight_;
    if (!best_ || cost < bestCost_) {
      best_ = encoding;
      bestCost_ = cost;
    }
  }
  std::optional<TextEncoding> best() const { return best_; }

 private:
  std::string_view text_;
  std::string detector_;
  double detectorWeight_;
  std::optional<TextEncoding> best_;
  double bestCost_ = 0;
  std::optional<std::string> western_;  // the Windows-1252 reading; empty if none
};

// Enough of the sample to score the readings by, in whole events.
constexpr std::size_t kScoredLimit = 4 * 1024;

std::string_view scoredPart(std::string_view sample) {
  if (sample.size() <= kScoredLimit) return sample;
  const std::size_t end = sample.rfind('\n', kScoredLimit);
  return end == std::string_view::npos ? sample.substr(0, kScoredLimit) : sample.substr(0, end + 1);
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

// The event without its pieces between line breaks ("/", "\\", CR, LF) that
// are valid UTF-8 outside ASCII: the lyrics show such a line as UTF-8 in any
// single-byte encoding. The breaks stay, so that a two-byte character whose
// second byte is one of them stays whole.
std::string withoutUtf8Pieces(std::string_view event) {
  std::string kept;
  kept.reserve(event.size());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= event.size(); ++i) {
    const bool end = i == event.size();
    if (!end && event[i] != '/' && event[i] != '\\' && event[i] != '\r' && event[i] != '\n') {
      continue;
    }
    const std::string_view piece = event.substr(start, i - start);
    if (IsAscii(piece) || !IsValidUtf8(piece)) kept.append(piece);
    if (!end) kept.push_back(event[i]);
    start = i + 1;
  }
  return kept;
}

}  // namespace

EncodingTag FindEncodingTag(std::string_view text) {
  if (text.starts_with(kLatinTag)) return {kLatinTag.size(), &Windows1252Encoding()};
  if (text.starts_with(kJapaneseTag)) return {kJapaneseTag.size(), &ShiftJisEncoding()};
  return {};
}

std::span<const std::string_view> EncodingsTheGuessMayChoose() { return kGuessable; }

bool NeedsEncoding(std::string_view text) {
  return !IsAscii(text) || text.find('\0') != std::string_view::npos ||
         FindEncodingTag(text).length != 0 || FindUtf16Text(text).has_value();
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
    // Only text that is shown votes: track names, lyrics, and text events up
    // to an "@", which ends them in the lyrics (an "@" inside a two-byte
    // character is not told apart here, so only a leading one counts).
    if (type != kTextEvent && type != kTrackName && type != kLyric) continue;
    if (type == kTextEvent && text.starts_with('@')) continue;
    if (IsAscii(text)) continue;
    if (FindEncodingTag(text).length != 0 || FindUtf16Text(text)) continue;
    // Valid UTF-8 read as UTF-8 in a file of a single-byte encoding, and
    // would only blur the guess in a file that mixes the two; so do the
    // lines of lyrics that are.
    if (IsValidUtf8(text)) continue;
    std::string withoutUtf8Lines;
    if (type != kTrackName) {
      withoutUtf8Lines = withoutUtf8Pieces(text);
      if (IsAscii(withoutUtf8Lines)) continue;
    }
    const std::string_view voting = type == kTrackName ? text : withoutUtf8Lines;
    found.allUtf8 = false;
    // Whole events only: a character cut in two would not read cleanly.
    if (found.sample.size() + voting.size() < kSampleLimit) {
      found.sample.append(voting);
      found.sample.push_back('\n');
    } else if (!found.sample.empty()) {
      break;  // enough to guess from
    }
  }
  return found;
}

TextEncoding GuessTextEncoding(const FileText& text) {
  if (text.allUtf8) return Utf8Encoding();
  CandidateRace race(scoredPart(text.sample), encodingOfAnswer(detectorAnswer(text.sample)));
  for (const std::string_view name : kGuessable) race.consider(name);
  return race.best().value_or(Windows1252Encoding());
}

}  // namespace kelvaro
