#include "text/reading_likelihood.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "text/text_statistics.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

namespace ts = text_statistics;

constexpr char32_t kBoundary = 0x20;
constexpr double kCostUnit = 0.1;  // the tables' costs are in tenths of a nat
// How much a letter pair weighs against its second letter alone: pairs that
// the language never writes ("ŁĄ" in Italian) cost about 2.3 nats more.
constexpr double kPairWeight = 0.9;
// Characters a language's table does not hold.
constexpr double kUnknownLetter = 14.0;
constexpr double kUnknownLetterOfItsScript = 10.0;  // "ÿ" in English
constexpr double kUnknownHan = 13.5;
constexpr double kUnknownSymbol = 12.0;

bool inRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Symbols of ordinary text, shared by the alphabetic languages, with their
// cost in nats (set by hand: the word lists hold no punctuation). The
// masculine ordinal sign is dearer than a quote but cheaper than most:
// titles write "Nº 5" and "2º movimento". The soft hyphen is as cheap as a
// dash: karaoke lyrics split their syllables with it ("Ky­ri­e"). Anything
// else that is not a letter costs kUnknownSymbol: ¤, ¦, ², ¹, ¼, µ and the
// box drawings a wrong reading is full of.
struct SymbolCost {
  char32_t symbol;
  double cost;
};
constexpr SymbolCost kSymbols[] = {
    {0xA0, 9.5},    {0xA1, 7.5},   {0xA2, 10.0},  {0xA3, 9.0},   {0xA5, 10.0},   {0xA7, 10.5},
    {0xA9, 8.0},    {0xAA, 10.0},  {0xAB, 7.5},   {0xAD, 5.0},   {0xAE, 9.0},    {0xB0, 8.5},
    {0xB2, 10.5},   {0xB3, 11.0},  {0xB4, 8.5},   {0xB7, 9.0},   {0xBA, 8.0},    {0xBB, 7.5},
    {0xBC, 10.5},   {0xBD, 10.0},  {0xBE, 10.5},  {0xBF, 7.5},   {0x37E, 8.0},   {0x387, 9.0},
    {0x5F3, 9.0},   {0x5F4, 9.0},  {0x60C, 7.0},  {0x61B, 9.0},  {0x61F, 7.5},   {0x640, 10.0},
    {0x2013, 7.0},  {0x2014, 7.5}, {0x2018, 7.0}, {0x2019, 3.5}, {0x201A, 12.0}, {0x201C, 6.5},
    {0x201D, 6.5},  {0x201E, 8.0}, {0x2022, 9.0}, {0x2026, 7.0}, {0x20AC, 9.0},  {0x2122, 9.0},
    {0x266A, 10.0}, {0x3000, 7.0}, {0x3001, 7.0}, {0x3002, 7.0}, {0x300C, 8.0},  {0x300D, 8.0},
    {0x30FB, 9.0},  {0xFF01, 8.0}, {0xFF0C, 8.0}, {0xFF1F, 8.0},
};
static_assert(std::is_sorted(std::begin(kSymbols), std::end(kSymbols),
                             [](const SymbolCost& a, const SymbolCost& b) {
                               return a.symbol < b.symbol;
                             }));

// Signs that stand apart from words: glued to a letter outside ASCII
// ("©І", "°ß") they are rarer still.
bool standsApart(char32_t c) {
  return c == 0xA9 || c == 0xAE || c == 0xB0 || c == 0xA7 || c == 0x2122 || c == 0xB2 ||
         c == 0xB3 || c == 0xA3 || c == 0xA5 || c == 0x20AC || c == 0xA2;
}
constexpr double kGluedSign = 3.0;

// Punctuation between two letters of a word ("No‘l", "Se–or"): only an
// apostrophe, a hyphen or a middle dot joins letters; so does the acute
// accent, which many karaoke files type for the apostrophe ("don´t").
constexpr double kSignInsideWord = 5.0;

bool joinsLetters(char32_t c) {
  return c == '\'' || c == '-' || c == 0x2019 || c == 0xB7 || c == 0x2010 || c == 0x2011 ||
         c == 0x5F3 || c == 0x5F4 || c == 0xB4 || c == 0xAD;
}

// A word of ASCII letters in a language of another script: a name or an
// English word in a Russian or a Chinese song, rarer than in a Western one.
constexpr double kLatinWordInOtherScript = 1.5;

// Case inside a word: a capital after a small letter ("КъЗЩ"), or a small
// letter after two capitals ("ÀÉs"), is rare in any text.
constexpr double kCapitalInsideWord = 4.0;
constexpr double kSmallAfterCapitals = 3.0;
// A word of Latin letters and letters of another script ("loveя").
constexpr double kMixedScriptWord = 6.0;

double symbolCost(char32_t c) {
  const auto* it = std::lower_bound(std::begin(kSymbols), std::end(kSymbols), c,
                                    [](const SymbolCost& s, char32_t v) { return s.symbol < v; });
  return it != std::end(kSymbols) && it->symbol == c ? it->cost : -1;
}

bool isHan(char32_t c) {
  return inRange(c, 0x4E00, 0x9FFF) || inRange(c, 0x3400, 0x4DBF) || inRange(c, 0xF900, 0xFAFF);
}

// A letter of any script the guess reads: one the language may lack.
bool isLetter(char32_t c) {
  return inRange(c, 0xC0, 0x24F) || inRange(c, 0x370, 0x3FF) || inRange(c, 0x400, 0x52F) ||
         inRange(c, 0x5D0, 0x5EA) || inRange(c, 0x620, 0x6FF) || inRange(c, 0xE01, 0xE5B) ||
         inRange(c, 0x1E00, 0x1EFF) || inRange(c, 0x3040, 0x30FF) || inRange(c, 0xAC00, 0xD7A3) ||
         inRange(c, 0xFF66, 0xFF9F) || isHan(c) || inRange(c, 0x300, 0x36F);
}

bool isAsciiLetter(char32_t c) { return c < 0x80 && inRange(c | 0x20, 'a', 'z'); }

bool isLatinLetter(char32_t c) {
  return isAsciiLetter(c) || inRange(c, 0xC0, 0x24F) || inRange(c, 0x1E00, 0x1EFF);
}

enum class Case { None, Small, Capital };

Case caseOf(char32_t c) {
  if (c < 0x80) return isAsciiLetter(c) ? (c < 'a' ? Case::Capital : Case::Small) : Case::None;
  if (FoldCase(c) != c) return Case::Capital;
  const bool cased = inRange(c, 0xDF, 0x24F) || inRange(c, 0x3AC, 0x3CE) ||
                     inRange(c, 0x430, 0x45F) || inRange(c, 0x491, 0x4BF) ||
                     inRange(c, 0x1EA1, 0x1EF9);
  return cased ? Case::Small : Case::None;
}

// One character of a reading, with what the count asks of it worked out
// once: a reading is counted in every language of its group, up to 13.
struct Character {
  char32_t raw;
  char32_t folded;  // FoldCase outside ASCII; in ASCII a letter in lower case, else kBoundary
  double symbol;    // symbolCost, or -1 for none
  Case letterCase;
  bool letter;       // isLetter
  bool latin;        // isLatinLetter
  bool asciiLetter;  // isAsciiLetter
  bool apart;        // standsApart
  bool joins;        // joinsLetters
};

std::vector<Character> prepare(std::string_view utf8) {
  std::vector<Character> text;
  text.reserve(utf8.size());
  for (const char32_t c : CodePoints(utf8)) {
    const bool asciiLetter = isAsciiLetter(c);
    if (c < 0x80) {
      const Case letterCase = asciiLetter ? (c < 'a' ? Case::Capital : Case::Small) : Case::None;
      text.push_back({c, asciiLetter ? (c | 0x20) : kBoundary, -1.0, letterCase, false, asciiLetter,
                      asciiLetter, false, c == '\'' || c == '-'});
      continue;
    }
    text.push_back({c, c < 0x80 ? (asciiLetter ? (c | 0x20) : kBoundary) : FoldCase(c),
                    c < 0x80 ? -1.0 : symbolCost(c), caseOf(c), isLetter(c), isLatinLetter(c),
                    asciiLetter, standsApart(c), joinsLetters(c)});
  }
  return text;
}

// What a word's letters cost beyond the language's tables: the case of each
// against the letters before it in the word, and a word of ASCII letters
// in a language of another script.
class WordShape {
 public:
  explicit WordShape(bool latinScript) : latinScript_(latinScript) {}

  double letter(const Character& c) {
    double cost = 0;
    const bool latin = c.latin;
    if (!mixed_ && ((latin && otherScript_) || (!latin && latinLetters_))) {
      mixed_ = true;
      cost += kMixedScriptWord;
    }
    (latin ? latinLetters_ : otherScript_) = true;
    if (c.asciiLetter && !inAsciiWord_) {
      inAsciiWord_ = true;
      if (!latinScript_) cost += kLatinWordInOtherScript;
    } else if (!c.asciiLetter) {
      inAsciiWord_ = false;
    }
    const Case now = c.letterCase;
    if (now == Case::Capital && small_ > 0) cost += kCapitalInsideWord;
    if (now == Case::Small && capitals_ >= 2 && small_ == 0) cost += kSmallAfterCapitals;
    if (now == Case::Capital) ++capitals_;
    if (now == Case::Small) ++small_;
    return cost;
  }
  void edge() {
    inAsciiWord_ = latinLetters_ = otherScript_ = mixed_ = false;
    capitals_ = small_ = 0;
  }
  // An apostrophe or a hyphen inside a word ("l'è", "d'accord"): the case
  // starts again, as after an edge, but the scripts are the word's: Latin
  // letters joined to Cyrillic ones ("l'и") are as odd as within a word.
  void join() {
    inAsciiWord_ = false;
    capitals_ = small_ = 0;
  }

 private:
  bool latinScript_;
  bool inAsciiWord_ = false;
  bool latinLetters_ = false;
  bool otherScript_ = false;
  bool mixed_ = false;
  int capitals_ = 0;
  int small_ = 0;
};

std::size_t indexOf(const ts::LanguageTable& language) {
  return static_cast<std::size_t>(&language - ts::kLanguages);
}

// Whether each language of the tables writes in Latin letters, worked out once.
bool isLatinScript(const ts::LanguageTable& language) {
  static const std::vector<bool> latin = [] {
    static constexpr std::string_view kOtherScripts[] = {
        "ru", "uk", "bg", "el", "he", "ar", "th", "ko", "zh-Hans", "zh-Hant", "ja", "ja-kana"};
    std::vector<bool> each;
    for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
      each.push_back(std::find(std::begin(kOtherScripts), std::end(kOtherScripts),
                               ts::kLanguages[i].name) == std::end(kOtherScripts));
    }
    return each;
  }();
  return latin[indexOf(language)];
}

// Whether a language writes an apostrophe between two letters of a word:
// its elisions ("l'amore", "don't", "d'accord"), Turkish suffixes on names,
// Ukrainian words. Those of Central Europe and the Baltic seldom do, so that
// "m'č" is a wrong reading's mark there. Set by hand: the word lists keep
// no apostrophes.
bool elidesWords(const ts::LanguageTable& language) {
  static const std::vector<bool> elides = [] {
    static constexpr std::string_view kSeldom[] = {"pl", "cs", "sk", "hu", "hr",
                                                   "sl", "ro", "lt", "lv", "et"};
    std::vector<bool> each;
    for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
      each.push_back(std::find(std::begin(kSeldom), std::end(kSeldom), ts::kLanguages[i].name) ==
                     std::end(kSeldom));
    }
    return each;
  }();
  return elides[indexOf(language)];
}
constexpr double kApostropheInWord = 2.0;

// e^(-cost/10) for each cost the tables hold, worked out once.
const std::array<double, 256>& probabilityOfCost() {
  static const std::array<double, 256> probabilities = [] {
    std::array<double, 256> p{};
    for (std::size_t cost = 0; cost < p.size(); ++cost) {
      p[cost] = std::exp(-kCostUnit * static_cast<double>(cost));
    }
    return p;
  }();
  return probabilities;
}

double characterProbability(const ts::LanguageTable& language, char32_t c) {
  const auto& table = language.characters;
  const auto it =
      std::lower_bound(table.begin(), table.end(), c,
                       [](const ts::CharacterCost& e, char32_t v) { return e.character < v; });
  if (it == table.end() || it->character != c) return 0;
  return probabilityOfCost()[it->cost];
}

double pairProbability(const ts::LanguageTable& language, char32_t first, char32_t second) {
  const auto& table = language.pairs;
  const auto it =
      std::lower_bound(table.begin(), table.end(), std::pair{first, second},
                       [](const ts::PairCost& e, const std::pair<char32_t, char32_t>& v) {
                         return e.first < v.first || (e.first == v.first && e.second < v.second);
                       });
  if (it == table.end() || it->first != first || it->second != second) return 0;
  return probabilityOfCost()[it->cost];
}

// A language's characters, those its pairs hold among them, with each one's
// chance alone (0 for those only its pairs hold) and, where there are few
// enough, its pairs' costs as a square of their positions (0xFF: none):
// built once, as a reading's pairs are looked up in every language of its
// group.
constexpr std::size_t kAbsent = std::numeric_limits<std::size_t>::max();
constexpr std::uint8_t kNoPair = 0xFF;

// Characters below this have their place in an alphabet of fewer than 255
// looked up in one step: the Latin, Greek, Cyrillic, Hebrew, Arabic and Thai
// letters, which every language of a group looks up for each character.
constexpr char32_t kDirectPlaces = 0x1000;
constexpr std::uint8_t kNoPlace = 0xFF;

struct Alphabet {
  std::vector<char32_t> characters;  // sorted
  std::vector<double> alone;
  std::size_t side = 0;  // 0: no square, the pairs are searched
  std::vector<std::uint8_t> square;
  std::vector<std::uint8_t> places;  // by code point below kDirectPlaces; empty: searched
};

// place: one entry a code point below U+10000, all 0, left so; it holds a
// character's place in the alphabet, plus 1, while the square is filled.
Alphabet alphabetOf(const ts::LanguageTable& language, std::vector<std::uint16_t>& place) {
  Alphabet alphabet;
  const auto& table = language.characters;
  for (const ts::CharacterCost& c : table) alphabet.characters.push_back(c.character);
  auto fits = [&](char32_t c) { return c < place.size(); };
  const bool small =
      table.size() <= 256 && !language.pairs.empty() &&
      std::all_of(table.begin(), table.end(),
                  [&](const ts::CharacterCost& c) { return fits(c.character); }) &&
      std::all_of(language.pairs.begin(), language.pairs.end(), [&](const ts::PairCost& pair) {
        return fits(pair.first) && fits(pair.second) && pair.cost != kNoPair;
      });
  // Korean's thousands of syllables make no square: its pairs are searched.
  if (!small) {
    for (const ts::CharacterCost& c : table) alphabet.alone.push_back(probabilityOfCost()[c.cost]);
    return alphabet;
  }
  for (const char32_t c : alphabet.characters) place[c] = 1;
  for (const ts::PairCost& pair : language.pairs) {
    for (const char32_t c : {pair.first, pair.second}) {
      if (place[c] == 0) {
        place[c] = 1;
        alphabet.characters.push_back(c);
      }
    }
  }
  std::sort(alphabet.characters.begin(), alphabet.characters.end());
  const std::size_t side = alphabet.characters.size();
  for (std::size_t i = 0; i < side; ++i) {
    place[alphabet.characters[i]] = static_cast<std::uint16_t>(i + 1);
    alphabet.alone.push_back(characterProbability(language, alphabet.characters[i]));
  }
  if (side <= 256) {
    alphabet.side = side;
    alphabet.square.assign(side * side, kNoPair);
    for (const ts::PairCost& pair : language.pairs) {
      alphabet.square[(place[pair.first] - 1u) * side + (place[pair.second] - 1u)] = pair.cost;
    }
  }
  for (const char32_t c : alphabet.characters) place[c] = 0;
  if (side < kNoPlace) {
    alphabet.places.assign(kDirectPlaces, kNoPlace);
    for (std::size_t i = 0; i < side; ++i) {
      if (alphabet.characters[i] < kDirectPlaces) {
        alphabet.places[alphabet.characters[i]] = static_cast<std::uint8_t>(i);
      }
    }
  }
  return alphabet;
}

const Alphabet& alphabet(const ts::LanguageTable& language) {
  static const std::vector<Alphabet> alphabets = [] {
    std::vector<Alphabet> all;
    std::vector<std::uint16_t> place(0x10000);
    for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
      all.push_back(ts::kLanguages[i].model == ts::Model::Alphabetic
                        ? alphabetOf(ts::kLanguages[i], place)
                        : Alphabet{});
    }
    return all;
  }();
  return alphabets[static_cast<std::size_t>(&language - ts::kLanguages)];
}

// A character's place in a language's alphabet and its chance alone.
struct Found {
  std::size_t position = kAbsent;
  double alone = 0;
};

Found find(const Alphabet& alphabet, char32_t c) {
  if (c < kDirectPlaces && !alphabet.places.empty()) {
    const std::uint8_t position = alphabet.places[c];
    return position == kNoPlace ? Found{} : Found{position, alphabet.alone[position]};
  }
  const auto it = std::lower_bound(alphabet.characters.begin(), alphabet.characters.end(), c);
  if (it == alphabet.characters.end() || *it != c) return {};
  const auto position = static_cast<std::size_t>(it - alphabet.characters.begin());
  return {position, alphabet.alone[position]};
}

// -ln P(second | first), the pair blended with the second character alone,
// by the characters' places in the language's alphabet.
double transitionCostAt(const ts::LanguageTable& language, const Alphabet& alphabet, char32_t from,
                        Found first, char32_t to, Found second) {
  static const double unknown = std::exp(-kUnknownLetter);
  double pair = 0;
  if (alphabet.side == 0) {
    pair = pairProbability(language, from, to);
  } else if (first.position != kAbsent && second.position != kAbsent) {
    const std::uint8_t cost = alphabet.square[first.position * alphabet.side + second.position];
    pair = cost == kNoPair ? 0 : probabilityOfCost()[cost];
  }
  return -std::log(kPairWeight * pair + (1 - kPairWeight) * std::max(second.alone, unknown));
}

const ts::LanguageTable* table(const char* name);

// The letters of ASCII and their pairs, as a language of another script
// writes them: as English does.
const ts::LanguageTable& latinTable(const ts::LanguageTable& language) {
  static const ts::LanguageTable* english = table("en");
  return isLatinScript(language) || english == nullptr ? language : *english;
}

// The cost of an ASCII letter or a word's edge after an ASCII letter or a
// word's edge: the language tells its own words apart from others by them
// ("czy", "nie" are Polish); a language of another script reads them as
// English.
// Letters a to z and the edge, as 1 to 26 and 0.
std::size_t asciiSlot(char32_t c) { return c == kBoundary ? 0 : c - 'a' + 1; }

double asciiTransition(const ts::LanguageTable& language, char32_t before, char32_t now) {
  using Costs = std::array<std::array<double, 27>, 27>;
  // Every language's costs of the 27 by 27 pairs, worked out once: they
  // are most of what a reading's score looks up.
  static const std::vector<Costs> costs = [] {
    std::vector<Costs> all(ts::kLanguageCount);
    for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
      const ts::LanguageTable& latin = latinTable(ts::kLanguages[i]);
      if (&latin != &ts::kLanguages[i]) continue;  // English's, copied below
      const Alphabet& letters = alphabet(latin);
      std::array<char32_t, 27> slots{};
      std::array<Found, 27> found{};
      for (std::size_t a = 0; a < 27; ++a) {
        slots[a] = a == 0 ? kBoundary : static_cast<char32_t>('a' + a - 1);
        found[a] = find(letters, slots[a]);
      }
      for (std::size_t a = 0; a < 27; ++a) {
        for (std::size_t b = 0; b < 27; ++b) {
          all[i][a][b] = a == 0 && b == 0 ? 0
                                          : transitionCostAt(latin, letters, slots[a], found[a],
                                                             slots[b], found[b]);
        }
      }
    }
    for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
      const ts::LanguageTable& latin = latinTable(ts::kLanguages[i]);
      if (&latin != &ts::kLanguages[i]) all[i] = all[indexOf(latin)];
    }
    return all;
  }();
  return costs[indexOf(language)][asciiSlot(before)][asciiSlot(now)];
}

// Only what differs between readings of the same bytes is counted: the
// characters outside ASCII, the pairs they make with their neighbours, and
// the shape of the words.
double alphabeticCost(const ts::LanguageTable& language, const std::vector<Character>& text,
                      double limit) {
  const Alphabet& letters = alphabet(language);
  double cost = 0;
  char32_t before = kBoundary;
  Found beforeFound;             // before's place, when before is outside ASCII
  bool gluedBefore = false;      // the last character was a sign that stands apart
  bool letterBefore = false;     // the last character was a letter
  bool signAfterLetter = false;  // the last character was a sign right after a letter
  const bool latinScript = isLatinScript(language);
  WordShape shape(latinScript);
  auto leave = [&](char32_t next) {
    if (before >= 0x80) {
      cost += transitionCostAt(language, letters, before, beforeFound, next, find(letters, next));
    } else if (before != kBoundary) {
      cost += asciiTransition(language, before, next);
    }
  };
  const bool elides = elidesWords(language);
  bool apostropheAfterLetter = false;
  auto letterNow = [&] {
    if (signAfterLetter) cost += kSignInsideWord;
    if (apostropheAfterLetter && !elides) cost += kApostropheInWord;
    signAfterLetter = apostropheAfterLetter = false;
    letterBefore = true;
  };
  auto signNow = [&](const Character& c) {
    signAfterLetter = letterBefore && !c.joins && c.raw != ' ';
    apostropheAfterLetter = letterBefore && (c.raw == '\'' || c.raw == 0x2019);
    letterBefore = false;
  };
  char32_t lastRaw = kBoundary;  // the character before, as written
  for (const Character& ch : text) {
    if (cost > limit) return cost;  // past any use: every term adds
    const char32_t previousRaw = std::exchange(lastRaw, ch.raw);
    if (ch.raw < 0x80) {
      const char32_t c = ch.folded;
      // "@" glued to a letter outside ASCII ("Å@Grieg": Shift-JIS's
      // full-width space, 81 40, read as Mac Roman): no text writes it so.
      if (ch.raw == '@' && previousRaw >= 0x80) cost += kGluedSign;
      if (before >= 0x80) {
        leave(c);
      } else {
        cost += asciiTransition(language, before, c);
      }
      if (c == kBoundary) {
        if (ch.joins && letterBefore) {
          shape.join();
        } else {
          shape.edge();
        }
        signNow(ch);
      } else {
        cost += shape.letter(ch);
        letterNow();
      }
      before = c;
      gluedBefore = false;
      continue;
    }
    const char32_t c = ch.folded;
    if (const Found found = find(letters, c); found.alone > 0) {
      const Found from = before >= 0x80 ? beforeFound : find(letters, before);
      cost += transitionCostAt(language, letters, before, from, c, found) + shape.letter(ch);
      if (gluedBefore) cost += kGluedSign;
      letterNow();
      before = c;
      beforeFound = found;
      gluedBefore = false;
      continue;
    }
    const double symbol = ch.symbol;
    if (symbol < 0 && ch.letter) {
      // A letter the language's table lacks: its own cost, and the word
      // goes on.
      const bool ownScript = ch.latin && latinScript;
      cost += (ownScript ? kUnknownLetterOfItsScript : kUnknownLetter) + shape.letter(ch);
      letterNow();
      before = kBoundary;
      gluedBefore = false;
      continue;
    }
    if (symbol >= 0 && ch.apart && before >= 0x80) cost += kGluedSign;
    leave(kBoundary);
    shape.edge();
    signNow(ch);
    cost += symbol >= 0 ? symbol : kUnknownSymbol;
    gluedBefore = symbol >= 0 && ch.apart;
    before = kBoundary;
  }
  leave(kBoundary);
  return cost;
}

// A character of these scripts written right against a Latin letter, with
// no space ("Ragtimeｲ", "ｻeｻ"): Chinese and Japanese text sets Latin words
// apart; half-width katakana against a Latin letter are a wrong reading's mark.
constexpr double kGluedToLatin = 3.0;
constexpr double kHalfWidthGluedToLatin = 4.0;

double gluedToLatin(char32_t c) {
  if (inRange(c, 0xFF61, 0xFF9F)) return kHalfWidthGluedToLatin;
  return isLetter(c) ? kGluedToLatin : 0;
}

// A half-width katakana alone between other characters ("½ Moon" read as
// "ｽ Moon"): text written in them spells words of several.
constexpr double kLoneHalfWidthKana = 3.0;

bool isHalfWidthKana(char32_t c) { return inRange(c, 0xFF66, 0xFF9F); }

// A pair of Han characters that Chinese words hold ("弦乐", strings): the
// second is likelier after the first than alone. Its chance is lifted
// toward its chance after the first, by kHanPairWeight; a pair the table
// lacks changes nothing, as most pairs of a text cross the edge of a word,
// which the table does not count. In nats, never below 0.
constexpr double kHanPairWeight = 0.5;

double hanPairLift(const ts::LanguageTable& language, char32_t first, char32_t second,
                   double alone) {
  if (language.pairs.empty() || !isHan(first) || !isHan(second)) return 0;
  const double pair = pairProbability(language, first, second);
  return pair > 0 ? std::log(std::max(1.0, kHanPairWeight * pair / alone + (1 - kHanPairWeight)))
                  : 0;
}

// A half-width voiced sound mark right after a kana that takes it ("ﾋﾟ",
// "ｻﾞ"): text in half-width katakana writes one after about a third of
// those kana (by hand), and nowhere else, where the mark costs what the
// table says it does alone.
constexpr double kVoicedMarkAfterKana = 1.2;

bool takesVoicedMark(char32_t kana, char32_t mark) {
  if (mark == 0xFF9E) {
    return inRange(kana, 0xFF76, 0xFF84) || inRange(kana, 0xFF8A, 0xFF8E) || kana == 0xFF73;
  }
  return mark == 0xFF9F && inRange(kana, 0xFF8A, 0xFF8E);
}

double ideographicCost(const ts::LanguageTable& language, const std::vector<Character>& text,
                       double limit) {
  double cost = 0;
  WordShape shape(false);
  char32_t before = kBoundary;
  std::size_t kanaRun = 0;
  for (const Character& ch : text) {
    const char32_t c = ch.raw;
    if (cost > limit) return cost;  // past any use: every term adds
    if (isHalfWidthKana(c)) {
      ++kanaRun;
    } else {
      if (kanaRun == 1) cost += kLoneHalfWidthKana;
      kanaRun = 0;
    }
    if (c < 0x80) {
      const char32_t folded = isAsciiLetter(c) ? (c | 0x20) : kBoundary;
      const char32_t last = isAsciiLetter(before) ? (before | 0x20) : kBoundary;
      cost += asciiTransition(language, last, folded);
      if (isAsciiLetter(c)) {
        cost += shape.letter(ch) + gluedToLatin(before);
      } else {
        shape.edge();
      }
      before = c;
      continue;
    }
    if (isAsciiLetter(before)) cost += asciiTransition(language, before | 0x20, kBoundary);
    shape.edge();
    if (isAsciiLetter(before)) cost += gluedToLatin(c);
    const char32_t previous = before;
    before = c;
    if (takesVoicedMark(previous, c)) {
      cost += kVoicedMarkAfterKana;
    } else if (const double p = characterProbability(language, c); p > 0) {
      cost -= std::log(p) + hanPairLift(language, previous, c, p);
    } else if (isHan(c)) {
      cost += kUnknownHan;
    } else if (ch.symbol >= 0) {
      cost += ch.symbol + 2;
    } else {
      cost += ch.letter ? kUnknownLetter : kUnknownSymbol;
    }
  }
  if (kanaRun == 1) cost += kLoneHalfWidthKana;
  return cost;
}

double languageCost(const ts::LanguageTable& language, const std::vector<Character>& text,
                    double limit) {
  return language.model == ts::Model::Alphabetic ? alphabeticCost(language, text, limit)
                                                 : ideographicCost(language, text, limit);
}

// How common each encoding is among MIDI and karaoke files, as a cost in
// nats, and the languages it writes. Western Windows-1252 is by far the most
// common; then the CJK code pages and Cyrillic of the large karaoke
// communities; the ISO and DOS sets, rare in files made on Windows, last.
struct EncodingLanguages {
  std::string_view encoding;
  double cost;
  std::array<const char*, 13> languages;
};

constexpr std::array<const char*, 13> kWestern = {"en", "fr", "es", "it", "pt", "de", "nl",
                                                  "sv", "da", "no", "is", "ca", "gl"};
constexpr std::array<const char*, 13> kCentral = {"pl", "cs", "sk", "hu", "ro", "hr", "sl"};
constexpr std::array<const char*, 13> kCyrillic = {"ru", "uk", "bg"};

constexpr EncodingLanguages kEncodingLanguages[] = {
    {"CP1252", 0.0, kWestern},      {"CP932", 2.0, {"ja", "ja-kana"}},
    {"GB18030", 2.0, {"zh-Hans"}},  {"CP950", 2.5, {"zh-Hant"}},
    {"CP949", 3.0, {"ko"}},         {"CP1251", 2.0, kCyrillic},
    {"CP1250", 2.5, kCentral},      {"MACINTOSH", 3.5, kWestern},
    {"CP1253", 3.5, {"el"}},        {"CP1255", 3.5, {"he"}},
    {"CP1256", 3.5, {"ar"}},        {"CP874", 3.5, {"th"}},
    {"CP1254", 3.5, {"tr"}},        {"CP1257", 4.5, {"lt", "lv", "et"}},
    {"CP1258", 4.5, {"vi"}},        {"KOI8-R", 5.0, kCyrillic},
    {"ISO-8859-15", 5.0, kWestern}, {"KOI8-U", 6.0, kCyrillic},
    {"IBM866", 6.0, kCyrillic},     {"ISO-8859-2", 6.0, kCentral},
    {"ISO-8859-5", 6.0, kCyrillic}, {"ISO-8859-7", 6.0, {"el"}},
    {"ISO-8859-8", 6.0, {"he"}},    {"ISO-8859-9", 6.0, {"tr"}},
};

const EncodingLanguages* languagesOf(const TextEncoding& encoding) {
  for (const EncodingLanguages& e : kEncodingLanguages) {
    if (encoding.name == e.encoding) return &e;
  }
  return nullptr;
}

const ts::LanguageTable* table(const char* name) {
  for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
    if (std::string_view(ts::kLanguages[i].name) == name) return &ts::kLanguages[i];
  }
  return nullptr;
}

// How common each language is among the files of its encoding, where the
// languages are not alike: English is most of the Western text in MIDI
// files, the large European languages most of the rest; Japanese written in
// half-width katakana alone, as programs of the 1980s did, is a small part
// of the Japanese files. The others share what is left evenly.
struct LanguageShare {
  std::string_view language;
  double share;
};
constexpr LanguageShare kLanguageShares[] = {
    {"en", 0.40}, {"fr", 0.08}, {"es", 0.08}, {"it", 0.08}, {"pt", 0.08},
    {"de", 0.08}, {"nl", 0.03}, {"sv", 0.03}, {"da", 0.03}, {"no", 0.03},
    {"is", 0.02}, {"ca", 0.03}, {"gl", 0.03}, {"ja", 0.90}, {"ja-kana", 0.10},
};

// -ln of the language's share, less -ln of an even share: what to add to its
// cost so that the even mean of the group's chances weighs it by its share.
double languageRarity(std::string_view language, std::size_t groupSize) {
  for (const LanguageShare& s : kLanguageShares) {
    if (s.language == language) return -std::log(s.share * static_cast<double>(groupSize));
  }
  return 0.0;
}

// The table of a language by name, looked up once per name.
const ts::LanguageTable* cachedTable(const char* name) {
  static const std::vector<std::pair<const char*, const ts::LanguageTable*>> tables = [] {
    std::vector<std::pair<const char*, const ts::LanguageTable*>> all;
    for (const EncodingLanguages& e : kEncodingLanguages) {
      for (const char* language : e.languages) {
        if (language != nullptr) all.emplace_back(language, table(language));
      }
    }
    return all;
  }();
  for (const auto& [key, value] : tables) {
    if (key == name) return value;  // the same literal: compared by address
  }
  return table(name);
}

struct Explained {
  double cost = std::numeric_limits<double>::infinity();
  const char* language = "";
};

// The languages mixed by their shares: -ln of the weighted mean of their
// chances. A language more than this many nats behind the best adds less
// than a millionth to the mixture: its count stops there.
constexpr double kNegligible = 14.0;

// A group's languages with their tables and rarities, worked out once.
struct GroupLanguage {
  const char* name;
  const ts::LanguageTable* table;
  double rarity;
};

const std::vector<GroupLanguage>& languagesOfGroup(const EncodingLanguages& group) {
  static const std::vector<std::vector<GroupLanguage>> groups = [] {
    std::vector<std::vector<GroupLanguage>> all;
    for (const EncodingLanguages& each : kEncodingLanguages) {
      const auto size =
          static_cast<std::size_t>(std::count_if(each.languages.begin(), each.languages.end(),
                                                 [](const char* name) { return name != nullptr; }));
      std::vector<GroupLanguage> languages;
      for (const char* name : each.languages) {
        if (name == nullptr) break;
        if (const ts::LanguageTable* language = cachedTable(name)) {
          languages.push_back({name, language, languageRarity(name, size)});
        }
      }
      all.push_back(std::move(languages));
    }
    return all;
  }();
  return groups[static_cast<std::size_t>(&group - kEncodingLanguages)];
}

Explained explain(std::string_view utf8, const EncodingLanguages& group, double limit) {
  const std::vector<Character> text = prepare(utf8);
  std::array<double, std::tuple_size_v<decltype(group.languages)>> costs{};
  std::size_t counted = 0;
  Explained best;
  for (const GroupLanguage& language : languagesOfGroup(group)) {
    const double rarity = language.rarity;
    const double cost =
        languageCost(*language.table, text, std::min(limit, best.cost + kNegligible) - rarity) +
        rarity;
    costs[counted++] = cost;
    if (cost < best.cost) best = {cost, language.name};
  }
  if (counted == 0 || best.cost > limit) return {};
  double sum = 0;
  for (std::size_t i = 0; i < counted; ++i) sum += std::exp(best.cost - costs[i]);
  best.cost = best.cost - std::log(sum / static_cast<double>(counted));
  return best;
}

}  // namespace

char32_t FoldCase(char32_t c) {
  if (inRange(c, 0x41, 0x5A) || (inRange(c, 0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
  if (inRange(c, 0x100, 0x17F)) {
    if (inRange(c, 0x139, 0x148) || inRange(c, 0x179, 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x130) return 0x69;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (c == 0x178) return 0xFF;
    return c % 2 == 0 ? c + 1 : c;
  }
  if (inRange(c, 0x218, 0x21B) || inRange(c, 0x1EA0, 0x1EF9) || inRange(c, 0x1A0, 0x1A1)) {
    return c % 2 == 0 ? c + 1 : c;
  }
  if (c == 0x1AF) return 0x1B0;
  if (inRange(c, 0x391, 0x3AB) && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (inRange(c, 0x388, 0x38A)) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (inRange(c, 0x410, 0x42F)) return c + 0x20;
  if (inRange(c, 0x400, 0x40F)) return c + 0x50;
  if (inRange(c, 0x490, 0x4BF)) return c % 2 == 0 ? c + 1 : c;
  return c;
}

bool HasLanguageStatistics(const TextEncoding& encoding) {
  return languagesOf(encoding) != nullptr;
}

double ReadingCost(std::string_view utf8, const TextEncoding& encoding, double limit) {
  const EncodingLanguages* group = languagesOf(encoding);
  if (group == nullptr || group->cost > limit) return std::numeric_limits<double>::infinity();
  return group->cost + explain(utf8, *group, limit - group->cost).cost;
}

std::string LikeliestLanguage(std::string_view utf8, const TextEncoding& encoding) {
  const EncodingLanguages* group = languagesOf(encoding);
  return group == nullptr
             ? std::string()
             : std::string(explain(utf8, *group, std::numeric_limits<double>::infinity()).language);
}

}  // namespace kelvaro
