#include "text/encoding_guess.h"

#include <uchardet.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "text/codec.h"
#include "text/reading_likelihood.h"
#include "text/reading_oddities.h"
#include "text/reuse_pool.h"
#include "text/text_decoder.h"
#include "text/text_statistics.h"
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

// Detectors reused from guess to guess, reset between texts: making one
// builds all its probers, which costs more than a short text's whole guess.
struct Detector {
  uchardet_t handle = uchardet_new();
  Detector() {
    if (handle == nullptr) throw std::bad_alloc();
  }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;
  ~Detector() { uchardet_delete(handle); }
};

std::string detectorAnswer(std::string_view bytes) {
  static ReusePool<Detector> detectors;
  const auto detector = detectors.borrow();
  uchardet_reset(detector->handle);
  std::string answer;
  if (uchardet_handle_data(detector->handle, bytes.data(), bytes.size()) == 0) {
    uchardet_data_end(detector->handle);
    answer = uchardet_get_charset(detector->handle);
  }
  return answer;
}

// The compiled table of a single-byte code page (text_statistics.h), which
// the guess reads its candidates with, alike on every system; none for the
// two-byte ones, which the system's converter reads.
const text_statistics::SingleByteTable* singleByteTable(std::string_view name) {
  for (std::size_t i = 0; i < text_statistics::kSingleByteTableCount; ++i) {
    if (name == text_statistics::kSingleByteTables[i].name) {
      return &text_statistics::kSingleByteTables[i];
    }
  }
  return nullptr;
}

// The character a letter and a following tone mark make (Windows-1258
// writes them apart; the display joins them, and the guess reads them as
// shown); 0 when they make none.
char32_t composedOf(char32_t letter, char32_t mark) {
  if (mark < 0x300 || mark > 0x323) return 0;
  const auto* begin = text_statistics::kCompositions;
  const auto* end = begin + text_statistics::kCompositionCount;
  const auto* it =
      std::lower_bound(begin, end, std::pair{letter, mark}, [](const auto& e, const auto& v) {
        return e.letter < v.first || (e.letter == v.first && e.mark < v.second);
      });
  return it != end && it->letter == letter && it->mark == mark ? it->composed : 0;
}

// The encodings the guess may choose: each one known to both converters,
// iconv and the Windows code pages, so that a file shows the same
// characters on every system. The commonest first: they are scored first,
// and the readings after them stop counting once past the best.
constexpr std::string_view kGuessable[] = {
    "CP1252", "CP932",      "GB18030",    "CP950",      "CP949",       "CP1251",
    "CP1250", "MACINTOSH",  "CP1253",     "CP1255",     "CP1256",      "CP874",
    "CP1254", "CP1257",     "CP1258",     "KOI8-R",     "ISO-8859-15", "KOI8-U",
    "IBM866", "ISO-8859-2", "ISO-8859-5", "ISO-8859-7", "ISO-8859-8",  "ISO-8859-9",
};

constexpr std::size_t kCandidateCount = std::size(kGuessable);
constexpr std::size_t kWestern = 0;  // CP1252, first in kGuessable

// Each candidate's compiled code page, looked up once; none for the
// two-byte ones.
const text_statistics::SingleByteTable* tableOfCandidate(std::size_t candidate) {
  static const auto tables = [] {
    std::array<const text_statistics::SingleByteTable*, kCandidateCount> each{};
    for (std::size_t i = 0; i < kCandidateCount; ++i) each[i] = singleByteTable(kGuessable[i]);
    return each;
  }();
  return tables[candidate];
}

// A candidate as the guess reads it: its name and kind, all that reading
// and scoring need, without asking the converter for the rest (which loads
// its module) until the candidate has won.
const TextEncoding& candidateEncoding(std::size_t candidate) {
  static const auto encodings = [] {
    std::vector<TextEncoding> each;
    for (std::size_t i = 0; i < kCandidateCount; ++i) {
      const std::string_view name = kGuessable[i];
      if (name == Windows1252Encoding().name) {
        each.push_back(Windows1252Encoding());
        continue;
      }
      const auto kind = tableOfCandidate(i) != nullptr ? TextEncoding::Kind::SingleByte
                                                       : TextEncoding::Kind::DoubleByte;
      each.push_back(TextEncoding{std::string(name), "", std::string(name), kind, {}});
    }
    return each;
  }();
  return encodings[candidate];
}

// The system's converter of a two-byte candidate, opened the first time it
// reads and reused: opening one costs more than reading a short text.
ReusePool<Codec>::Lease converterOf(std::size_t candidate) {
  static const std::array<std::unique_ptr<ReusePool<Codec>>, kCandidateCount> pools = [] {
    std::array<std::unique_ptr<ReusePool<Codec>>, kCandidateCount> made;
    for (std::size_t i = 0; i < kCandidateCount; ++i) {
      made[i] = std::make_unique<ReusePool<Codec>>(
          [i] { return std::make_unique<Codec>(std::string(kGuessable[i])); });
    }
    return made;
  }();
  return pools[candidate]->borrow();
}

// A single-byte code page without tone marks, each upper byte's UTF-8 worked
// out once; length 0 for a byte that reads no character, a C1 control or a
// private use character, which no clean reading holds.
struct SingleByteReading {
  std::array<std::uint8_t, 128> length{};
  std::array<std::array<char, 3>, 128> bytes{};
};

bool cleanCharacter(char32_t c) {
  return c != 0 && !(c >= 0x80 && c <= 0x9F) && !(c >= 0xE000 && c <= 0xF8FF) && c < 0x10000;
}

const SingleByteReading* fastReading(std::size_t candidate) {
  static const auto readings = [] {
    std::array<std::optional<SingleByteReading>, kCandidateCount> each;
    for (std::size_t i = 0; i < kCandidateCount; ++i) {
      const text_statistics::SingleByteTable* table = tableOfCandidate(i);
      if (table == nullptr || i == kWestern) continue;
      const bool marks = std::any_of(std::begin(table->upper), std::end(table->upper),
                                     [](char32_t c) { return c >= 0x300 && c <= 0x36F; });
      if (marks) continue;  // Windows-1258 joins them to the letter before
      SingleByteReading reading;
      for (std::size_t b = 0; b < 128; ++b) {
        const char32_t c = table->upper[b];
        if (!cleanCharacter(c)) continue;
        std::string utf8;
        AppendUtf8(utf8, c);
        reading.length[b] = static_cast<std::uint8_t>(utf8.size());
        std::copy(utf8.begin(), utf8.end(), reading.bytes[b].begin());
      }
      each[i] = reading;
    }
    return each;
  }();
  return readings[candidate] ? &*readings[candidate] : nullptr;
}

// Decoded without an invalid sequence and without C1 controls or private
// use characters, which text in the right encoding never holds.
std::optional<std::string> cleanReading(std::string_view bytes, std::size_t candidate) {
  const TextEncoding& encoding = candidateEncoding(candidate);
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
  } else if (const SingleByteReading* fast = fastReading(candidate)) {
    // Each byte's characters at once: no check is left to make after.
    utf8.resize(bytes.size() * 3);
    std::size_t end = 0;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) {
        utf8[end++] = c;
        continue;
      }
      const std::uint8_t length = fast->length[b - 0x80];
      if (length == 0) return std::nullopt;
      for (std::uint8_t k = 0; k < length; ++k) utf8[end++] = fast->bytes[b - 0x80][k];
    }
    utf8.resize(end);
    return utf8;
  } else if (const text_statistics::SingleByteTable* table = tableOfCandidate(candidate)) {
    utf8.reserve(bytes.size() * 2);
    bool holding = false;  // a letter a tone mark may still join
    char32_t held = 0;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      const char32_t character = b < 0x80 ? b : table->upper[b - 0x80];
      if (character == 0 && b != 0) return std::nullopt;
      if (holding) {
        if (const char32_t composed = composedOf(held, character)) {
          AppendUtf8(utf8, composed);
          holding = false;
          continue;
        }
        AppendUtf8(utf8, held);
      }
      held = character;
      holding = true;
    }
    if (holding) AppendUtf8(utf8, held);
  } else {
    if (converterOf(candidate)->decode(bytes, utf8) != 0) return std::nullopt;
  }
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
    if (b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F) return std::nullopt;   // U+0080..U+009F
    if (b0 == 0xEE || (b0 == 0xEF && b1 < 0xA4)) return std::nullopt;  // U+E000..U+F8FF
  }
  return utf8;
}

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
std::string encodingOfAnswerUncached(const std::string& answer);

// The detector names a few encodings over and over: each one's meaning is
// worked out once (it asks the converter).
std::string encodingOfAnswer(const std::string& answer) {
  static std::mutex mutex;
  static std::vector<std::pair<std::string, std::string>> known;
  {
    const std::lock_guard lock(mutex);
    for (const auto& [name, encoding] : known) {
      if (name == answer) return encoding;
    }
  }
  std::string encoding = encodingOfAnswerUncached(answer);
  const std::lock_guard lock(mutex);
  known.emplace_back(answer, encoding);
  return encoding;
}

std::string encodingOfAnswerUncached(const std::string& answer) {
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
constexpr double kOddityCost = 1.0;
// The detector's answer is one voice, weighed by how much text it saw: a
// fifth of a nat a byte outside ASCII, at most 6 nats. On a few bytes it
// only tips a near tie ("Ты" against one hanzi), and the statistics decide.
constexpr double kDetectorCostPerByte = 0.2;
constexpr double kDetectorCostLimit = 6.0;

std::size_t bytesOutsideAscii(std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(
      bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// The system's converter loads a module for each encoding and unloads it
// when its last converter closes, so each guess would load the two-byte
// candidates' modules afresh: one idle converter each, kept for the
// program's life, keeps them loaded.
void keepConvertersLoaded() {
  static const std::vector<std::unique_ptr<Codec>> kept = [] {
    std::vector<std::unique_ptr<Codec>> codecs;
    for (const std::string_view name : kGuessable) {
      if (singleByteTable(name) == nullptr) {
        codecs.push_back(std::make_unique<Codec>(std::string(name)));
      }
    }
    return codecs;
  }();
  (void)kept;
}

// A candidate that reads the text cleanly, with the cost of its reading:
// its likelihood (reading_likelihood.h), its oddities, less the detector's
// voice. The lowest cost wins, the earlier of equals.
struct Scored {
  std::size_t candidate;  // the encoding tried, in kGuessable
  std::size_t shown;      // the encoding shown: Western for the same reading
  double cost;
};

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

struct Reading {
  Scored scored;
  std::string text;
};

std::size_t candidateNamed(std::string_view name) {
  return static_cast<std::size_t>(std::find(std::begin(kGuessable), std::end(kGuessable), name) -
                                  std::begin(kGuessable));
}

// Encodings that write the same languages as a commoner one, which comes
// before them in kGuessable: where both read the text alike, the rarer
// cannot win and is not scored.
constexpr std::pair<std::string_view, std::string_view> kCommonerSiblings[] = {
    {"ISO-8859-2", "CP1250"}, {"ISO-8859-5", "CP1251"}, {"ISO-8859-7", "CP1253"},
    {"ISO-8859-8", "CP1255"}, {"ISO-8859-9", "CP1254"}, {"ISO-8859-15", "CP1252"},
    {"KOI8-U", "KOI8-R"},
};

// The commoner sibling of each candidate, by position; kCandidateCount for none.
std::size_t commonerSibling(std::size_t candidate) {
  static const auto siblings = [] {
    std::array<std::size_t, kCandidateCount> each{};
    each.fill(kCandidateCount);
    for (const auto& [rarer, commoner] : kCommonerSiblings) {
      each[candidateNamed(rarer)] = candidateNamed(commoner);
    }
    return each;
  }();
  return siblings[candidate];
}

bool sameAsCommonerSibling(std::size_t candidate, const std::string& reading,
                           const std::vector<Reading>& readings) {
  const std::size_t commoner = commonerSibling(candidate);
  if (commoner == kCandidateCount) return false;
  for (const Reading& r : readings) {
    if (r.scored.candidate == commoner && r.text == reading) return true;
  }
  return false;
}

// Candidates worse than the best by more than margin are left unscored
// (the count of a reading stops once it is past that).
std::vector<Scored> scoreCandidates(std::string_view text,
                                    const std::vector<std::size_t>& candidates,
                                    std::size_t detector, double margin) {
  const double detectorWeight = std::min(
      kDetectorCostLimit, kDetectorCostPerByte * static_cast<double>(bytesOutsideAscii(text)));
  const std::optional<std::string> westernReading = cleanReading(text, kWestern);
  const std::string western = westernReading.value_or("");
  std::vector<Reading> readings;
  readings.reserve(candidates.size());
  std::optional<double> bestTotal;
  for (const std::size_t candidate : candidates) {
    std::optional<std::string> reading =
        candidate == kWestern ? westernReading : cleanReading(text, candidate);
    if (!reading) continue;
    if (sameAsCommonerSibling(candidate, *reading, readings)) continue;
    // A reading the same as Windows-1252's ("Don’t" in Windows-1250, "rõõm"
    // in Baltic) is taken as Western, with the likelihood of the languages
    // that explain it best: the menu says Western, and text further on
    // reads as the most common script does.
    const std::size_t shown = *reading == western ? kWestern : candidate;
    const double voice = shown == detector ? detectorWeight : 0.0;
    const double limit = bestTotal ? *bestTotal + voice + margin : kNoLimit;
    double cost = ReadingCost(*reading, candidateEncoding(candidate), limit);
    if (cost > limit) continue;
    cost += kOddityCost * OdditiesOfReading(*reading) - voice;
    if (!bestTotal || cost < *bestTotal) bestTotal = cost;
    readings.push_back({{candidate, shown, cost}, std::move(*reading)});
  }
  std::vector<Scored> scored;
  scored.reserve(readings.size());
  for (Reading& reading : readings) scored.push_back(reading.scored);
  return scored;
}

// The first event's text, or as many whole events as fit in limit bytes;
// an event longer than that is cut after a space or a sign below "0", which
// no two-byte character holds, so that no character is cut in two.
std::string_view scoredPart(std::string_view sample, std::size_t limit) {
  if (sample.size() <= limit) return sample;
  std::size_t end = sample.rfind('\n', limit);
  if (end == std::string_view::npos) {
    for (end = limit; end > 0 && static_cast<unsigned char>(sample[end - 1]) >= 0x30; --end) {
    }
    if (end == 0)
      end = std::min(sample.find('\n'), sample.size() - 1);
    else
      --end;
  }
  return sample.substr(0, end + 1);
}

// Every candidate is scored on the start of the text; those within reach of
// the best are scored again on more of it. Wrong readings fall far behind
// within a few lines, and the statistics of a kilobyte decide as well as
// those of the whole sample.
constexpr std::size_t kFirstLimit = 256;
constexpr std::size_t kScoredLimit = 1024;
constexpr double kWithinReach = 30.0;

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
  keepConvertersLoaded();
  const std::string answer = encodingOfAnswer(detectorAnswer(text.sample));
  const std::size_t detector = answer.empty() ? kCandidateCount : candidateNamed(answer);
  // The detector's answer is scored first: where it is right, as on most
  // text of a few words, the readings after it stop counting within a few
  // characters. The others follow, commonest first.
  std::vector<std::size_t> candidates;
  candidates.reserve(kCandidateCount);
  const bool detectorFirst =
      detector < kCandidateCount && commonerSibling(detector) == kCandidateCount;
  if (detectorFirst) candidates.push_back(detector);
  for (std::size_t i = 0; i < kCandidateCount; ++i) {
    if (!detectorFirst || i != detector) candidates.push_back(i);
  }
  const std::string_view first = scoredPart(text.sample, kFirstLimit);
  const std::string_view more = scoredPart(text.sample, kScoredLimit);
  const bool moreToScore = more.size() > first.size();
  std::vector<Scored> scored =
      scoreCandidates(first, candidates, detector, moreToScore ? kWithinReach : 0.0);
  // The lowest cost wins; of equals, the commoner encoding.
  auto lowest = [](const Scored& a, const Scored& b) {
    return a.cost < b.cost || (a.cost == b.cost && a.candidate < b.candidate);
  };
  if (moreToScore && !scored.empty()) {
    const double best = std::min_element(scored.begin(), scored.end(), lowest)->cost;
    candidates.clear();
    for (const Scored& s : scored) {
      if (s.cost <= best + kWithinReach) candidates.push_back(s.candidate);
    }
    scored = scoreCandidates(more, candidates, detector, 0.0);
  }
  if (scored.empty()) return Windows1252Encoding();
  const std::size_t best = std::min_element(scored.begin(), scored.end(), lowest)->shown;
  if (best == kWestern) return Windows1252Encoding();
  // What the converter knows of the winner (its lead bytes), asked once
  // for each.
  static std::mutex mutex;
  static std::array<std::optional<TextEncoding>, kCandidateCount> found;
  {
    const std::lock_guard lock(mutex);
    if (found[best]) return *found[best];
  }
  TextEncoding encoding = FindEncoding(kGuessable[best]).value_or(Windows1252Encoding());
  const std::lock_guard lock(mutex);
  if (!found[best]) found[best] = encoding;
  return *found[best];
}

}  // namespace kelvaro
