#include "text/reading_oddities.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace kelvaro {
namespace {

enum class Script : std::uint8_t {
  None,
  Latin,
  Greek,
  Cyrillic,
  Hebrew,
  Arabic,
  Thai,
  Cjk,
  Hangul
};
enum class Case : std::uint8_t { None, Upper, Lower };

struct Character {
  char32_t code = 0;
  Script script = Script::None;  // None: no letter
  Case letterCase = Case::None;
  bool mark = false;  // a combining mark, written on the letter before it
};

bool inRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Letters of Latin-1 and Latin Extended-A come in upper and lower case pairs:
// mostly even code upper and odd code lower, the other way round in two runs.
Case latinCase(char32_t c) {
  if (c < 0x80) return inRange(c, 'A', 'Z') ? Case::Upper : Case::Lower;
  if (inRange(c, 0xC0, 0xDE)) return Case::Upper;
  if (inRange(c, 0xDF, 0xFF)) return Case::Lower;
  if (inRange(c, 0x139, 0x148) || inRange(c, 0x179, 0x17E)) {
    return c % 2 ? Case::Upper : Case::Lower;
  }
  if (c == 0x138 || c == 0x149 || c == 0x17F || c == 0x192 || c == 0x131) return Case::Lower;
  if (c == 0x178 || c == 0x130 || c == 0x1AF) return Case::Upper;
  if (c == 0x1B0) return Case::Lower;
  if (inRange(c, 0x100, 0x177) || inRange(c, 0x1A0, 0x1A1) || inRange(c, 0x218, 0x21B) ||
      inRange(c, 0x1E00, 0x1EFF)) {
    return c % 2 ? Case::Lower : Case::Upper;
  }
  return Case::None;
}

char32_t latinLower(char32_t c) {
  if (latinCase(c) != Case::Upper) return c;
  if (c < 0x80 || inRange(c, 0xC0, 0xDE)) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c == 0x130) return 'i';
  return c + 1;
}

Character classify(char32_t c) {
  Character ch;
  ch.code = c;
  if (c < 0x80) {
    if (inRange(c | 0x20, 'a', 'z')) {
      ch.script = Script::Latin;
      ch.letterCase = latinCase(c);
    }
    return ch;
  }
  if (c == 0x192) return ch;  // ƒ, the florin sign of the Western code pages
  if ((inRange(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || inRange(c, 0x1E00, 0x1EFF)) {
    ch.script = Script::Latin;
    ch.letterCase = latinCase(c);
  } else if (inRange(c, 0x300, 0x36F)) {
    ch.mark = true;
  } else if (c == 0x386 || inRange(c, 0x388, 0x3AB)) {
    ch.script = Script::Greek;
    ch.letterCase = Case::Upper;
  } else if (inRange(c, 0x3AC, 0x3CE)) {
    ch.script = Script::Greek;
    ch.letterCase = Case::Lower;
  } else if (inRange(c, 0x400, 0x4FF)) {
    ch.script = Script::Cyrillic;
    if (c < 0x460) {
      ch.letterCase = c < 0x430 ? Case::Upper : Case::Lower;
    } else {
      ch.letterCase = c % 2 ? Case::Lower : Case::Upper;
    }
  } else if (inRange(c, 0x591, 0x5BD) || inRange(c, 0x5BF, 0x5C7)) {
    ch.mark = true;
  } else if (inRange(c, 0x5D0, 0x5EA) || inRange(c, 0x5F0, 0x5F2)) {
    ch.script = Script::Hebrew;
  } else if (inRange(c, 0x610, 0x61A) || inRange(c, 0x64B, 0x65F) || c == 0x670 ||
             inRange(c, 0x6D6, 0x6ED)) {
    ch.mark = true;
  } else if (inRange(c, 0x620, 0x64A) || inRange(c, 0x66E, 0x6D5) || inRange(c, 0x6FA, 0x6FF)) {
    ch.script = Script::Arabic;
  } else if (c == 0xE31 || inRange(c, 0xE34, 0xE3A) || inRange(c, 0xE47, 0xE4E)) {
    ch.mark = true;
  } else if (inRange(c, 0xE01, 0xE30) || inRange(c, 0xE32, 0xE33) || inRange(c, 0xE40, 0xE46)) {
    ch.script = Script::Thai;
  } else if (inRange(c, 0xAC00, 0xD7A3) || inRange(c, 0x1100, 0x11FF) ||
             inRange(c, 0x3130, 0x318F)) {
    ch.script = Script::Hangul;
  } else if (inRange(c, 0x3040, 0x30FF) || inRange(c, 0x31F0, 0x31FF) ||
             inRange(c, 0x3400, 0x4DBF) || inRange(c, 0x4E00, 0x9FFF) ||
             inRange(c, 0xF900, 0xFAFF) || inRange(c, 0xFF66, 0xFF9F) || c >= 0x20000) {
    ch.script = Script::Cjk;
  }
  return ch;
}

// Symbols that ordinary text hardly ever holds, yet a wrong single-byte
// reading is full of: the spacing accents (ˇ ˘ ˙ ˛ ˝ ¨ ¸), superscripts,
// fractions, mathematical signs and the like.
bool isOddSymbol(char32_t c) {
  switch (c) {
    case 0xA4:
    case 0xA6:
    case 0xA8:
    case 0xAC:
    case 0xAF:
    case 0xB1:
    case 0xB2:
    case 0xB3:
    case 0xB5:
    case 0xB6:
    case 0xB8:
    case 0xB9:
    case 0xBC:
    case 0xBD:
    case 0xBE:
    case 0xD7:
    case 0xF7:
    case 0x192:
    case 0x2020:
    case 0x2021:
    case 0x2030:
    case 0x2039:
    case 0x203A:
    case 0x25CA:
    case 0xFB01:
    case 0xFB02:
    case 0xE4F:  // Thai signs of old manuscripts
    case 0xE5A:
    case 0xE5B:
      return true;
    default:
      // Thai digits: songs write numbers in Arabic digits.
      return inRange(c, 0xE50, 0xE59) || inRange(c, 0x2C0, 0x2FF) || inRange(c, 0x2200, 0x22FF) ||
             inRange(c, 0x2500, 0x259F) || inRange(c, 0x1100, 0x11FF) || inRange(c, 0x3130, 0x318F);
  }
}

// Characters that join the letters of one word: apostrophes, the Catalan
// middle dot, hyphens, the Hebrew geresh and gershayim, and the katakana
// middle dot between the words of a compound ("ｺｰﾗｽ･ﾌｨｰﾄﾞﾊﾞｯｸ").
bool joinsLetters(char32_t c) {
  return c < 0x80 || c == 0x2019 || c == 0x2018 || c == 0xB4 || c == 0xB7 || c == 0x2010 ||
         c == 0x2011 || c == 0x5F3 || c == 0x5F4 || c == 0x30FB || c == 0xFF65;
}

// The accented Latin letters each language writes, in lower case (CLDR's
// exemplar characters, cut to the languages karaoke files are written in).
// A reading whose accented letters no single language holds together is odd
// for each letter left out.
struct LatinLanguage {
  const char* letters;      // UTF-8
  bool vietnamese = false;  // also holds U+1EA0..U+1EF9
};

constexpr LatinLanguage kLatinLanguages[] = {
    {"àâæçéèêëîïôœùûüÿ"},              // French
    {"áéíñóúü"},                       // Spanish
    {"áâãàçéêíóôõú"},                  // Portuguese
    {"àèéìíîòóùú"},                    // Italian
    {"äöüß"},                          // German
    {"áéèëïóöü"},                      // Dutch
    {"åäöé"},                          // Swedish
    {"åäöšž"},                         // Finnish
    {"æøåé"},                          // Danish, Norwegian
    {"áðéíóúýþæö"},                    // Icelandic
    {"àçéèíïòóúü"},                    // Catalan
    {"ąćęłńóśźż"},                     // Polish
    {"áčďéěíňóřšťúůýž"},               // Czech
    {"áäčďéíĺľňóôŕšťúýž"},             // Slovak
    {"áéíóöőúüű"},                     // Hungarian
    {"ăâîşţșț"},                       // Romanian
    {"čćđšž"},                         // Croatian, Slovenian, Bosnian
    {"çğıöşüâîû"},                     // Turkish
    {"äöõüšž"},                        // Estonian
    {"āčēģīķļņšūž"},                   // Latvian
    {"ąčęėįšųūž"},                     // Lithuanian
    {"çë"},                            // Albanian
    {"àáâãèéêìíòóôõùúýăđĩũơư", true},  // Vietnamese
};

const std::vector<std::vector<char32_t>>& latinLanguageLetters() {
  static const std::vector<std::vector<char32_t>> letters = [] {
    std::vector<std::vector<char32_t>> all;
    for (const LatinLanguage& language : kLatinLanguages) {
      all.push_back(CodePoints(language.letters));
    }
    return all;
  }();
  return letters;
}

// Accented letters left out by the language that holds the most of them.
int lettersNoLanguageHolds(const std::map<char32_t, int>& accented) {
  if (accented.empty()) return 0;
  int total = 0;
  for (const auto& [letter, count] : accented) total += count;
  int bestHeld = 0;
  const auto& languages = latinLanguageLetters();
  for (std::size_t i = 0; i < languages.size(); ++i) {
    int held = 0;
    for (const auto& [letter, count] : accented) {
      const bool holds =
          std::find(languages[i].begin(), languages[i].end(), letter) != languages[i].end() ||
          (kLatinLanguages[i].vietnamese && inRange(letter, 0x1EA0, 0x1EF9));
      if (holds) held += count;
    }
    bestHeld = std::max(bestHeld, held);
  }
  return total - bestHeld;
}

bool isLetterOrMark(const Character& ch) { return ch.script != Script::None || ch.mark; }

// Thai spelling: vowels written before their consonant (เ แ โ ใ ไ) need one
// after them, vowels written after it (ะ า ำ) and the marks above and below
// need one before them, and a run of consonants carries a vowel somewhere.
// ฃ, ฅ and ฦ are out of use, and the nikhahit (ํ) stands alone only in
// Pali and Sanskrit.
int oddThai(const std::vector<Character>& word) {
  auto consonant = [](char32_t c) { return inRange(c, 0xE01, 0xE2E); };
  auto leadingVowel = [](char32_t c) { return inRange(c, 0xE40, 0xE44); };
  auto followingVowel = [](char32_t c) {
    return c == 0xE30 || c == 0xE32 || c == 0xE33 || c == 0xE45;
  };
  auto vowelMark = [](char32_t c) { return c == 0xE31 || inRange(c, 0xE34, 0xE39) || c == 0xE47; };
  int odd = 0;
  int consonants = 0;
  bool vowel = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char32_t c = word[i].code;
    const char32_t before = i > 0 ? word[i - 1].code : 0;
    if (consonant(c)) ++consonants;
    if (leadingVowel(c) || followingVowel(c) || vowelMark(c)) vowel = true;
    if (c == 0xE03 || c == 0xE05 || c == 0xE26 || c == 0xE4D) ++odd;
    if (followingVowel(c) && i == 0) ++odd;
    if (leadingVowel(c) && (i + 1 == word.size() || !consonant(word[i + 1].code))) ++odd;
    // ฤ and ฦ are vowels too, and carry no marks.
    if (word[i].mark &&
        (leadingVowel(before) || followingVowel(before) || before == 0xE24 || before == 0xE26)) {
      ++odd;
    }
  }
  if (consonants >= 4 && !vowel) ++odd;
  return odd;
}

// The oddities of one word: its letters and marks.
int oddWord(const std::vector<Character>& word) {
  int odd = 0;
  unsigned scripts = 0;
  int latin = 0;
  int accented = 0;
  std::vector<Case> cases;
  for (const Character& ch : word) {
    if (ch.mark) continue;
    scripts |= 1u << static_cast<unsigned>(ch.script);
    if (ch.script == Script::Latin) {
      ++latin;
      if (ch.code >= 0x80) ++accented;
    }
    if (ch.letterCase != Case::None) cases.push_back(ch.letterCase);
  }
  // An accent mark needs a letter to sit on.
  if (!word.empty() && word.front().mark) ++odd;
  // One script a word; Chinese and Japanese, written without spaces, take
  // Latin letters in among their own.
  const unsigned cjk = 1u << static_cast<unsigned>(Script::Cjk);
  const unsigned latinLetters = 1u << static_cast<unsigned>(Script::Latin);
  const unsigned judged = scripts & cjk ? scripts & ~latinLetters : scripts;
  if (judged & (judged - 1)) ++odd;
  if (scripts == 1u << static_cast<unsigned>(Script::Thai)) odd += oddThai(word);
  // Words outside ASCII are lower case, upper case or capitalised.
  if (accented > 0 || (scripts & ~(1u << static_cast<unsigned>(Script::Latin)))) {
    const bool allLower =
        std::all_of(cases.begin(), cases.end(), [](Case c) { return c == Case::Lower; });
    const bool allUpper =
        std::all_of(cases.begin(), cases.end(), [](Case c) { return c == Case::Upper; });
    const bool capitalised =
        !cases.empty() && cases.front() == Case::Upper &&
        std::all_of(cases.begin() + 1, cases.end(), [](Case c) { return c == Case::Lower; });
    if (!allLower && !allUpper && !capitalised) ++odd;
  }
  // Latin words are mostly plain letters with an accent here and there.
  if (scripts == 1u << static_cast<unsigned>(Script::Latin) && latin >= 2 &&
      accented * 3 > latin * 2) {
    ++odd;
  }
  return odd;
}

// Whether the symbol at i, with the symbols outside ASCII around it, stands
// between two letters.
bool gluedBetweenLetters(const std::vector<Character>& text, std::size_t i) {
  auto symbol = [](const Character& ch) { return ch.code >= 0x80 && !isLetterOrMark(ch); };
  std::size_t before = i;
  while (before > 0 && symbol(text[before - 1])) --before;
  std::size_t after = i + 1;
  while (after < text.size() && symbol(text[after])) ++after;
  return before > 0 && isLetterOrMark(text[before - 1]) && after < text.size() &&
         isLetterOrMark(text[after]);
}

}  // namespace

int OdditiesOfReading(std::string_view utf8) {
  std::vector<Character> text;
  for (const char32_t c : CodePoints(utf8)) text.push_back(classify(c));
  int odd = 0;
  std::map<char32_t, int> accented;
  std::vector<Character> word;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Character& ch = text[i];
    if (isLetterOrMark(ch)) {
      word.push_back(ch);
      if (ch.script == Script::Latin && ch.code >= 0x80 && !(inRange(ch.code, 0x1EA0, 0x1EF9))) {
        ++accented[latinLower(ch.code)];
      } else if (inRange(ch.code, 0x1EA0, 0x1EF9)) {
        ++accented[0x1EA0];
      }
      continue;
    }
    if (!word.empty()) {
      odd += oddWord(word);
      word.clear();
    }
    if (ch.code < 0x80) continue;
    const bool letterBefore = i > 0 && isLetterOrMark(text[i - 1]);
    const bool letterAfter = i + 1 < text.size() && isLetterOrMark(text[i + 1]);
    if (isOddSymbol(ch.code)) odd += letterBefore || letterAfter ? 2 : 1;
    // Symbols glued in between letters: one, or a run of them ("Š£”t").
    if (!joinsLetters(ch.code) && gluedBetweenLetters(text, i)) odd += 2;
  }
  if (!word.empty()) odd += oddWord(word);
  return odd + lettersNoLanguageHolds(accented);
}

int RareCharacters(std::string_view bytes, const TextEncoding& encoding) {
  if (encoding.kind != TextEncoding::Kind::DoubleByte) return 0;
  // How rare the character of a lead and a trail byte is: 0 everyday, 1 the
  // second level, 2 the extensions and user-defined areas.
  int (*rarity)(unsigned lead, unsigned trail) = nullptr;
  if (encoding.name == "CP932") {
    rarity = [](unsigned lead, unsigned trail) {
      const unsigned code = lead << 8 | trail;
      if (inRange(lead, 0x81, 0x84) || inRange(code, 0x889F, 0x9872)) return 0;
      if (inRange(code, 0x989F, 0xEAA4)) return 1;
      return 2;
    };
  } else if (encoding.name == "GB18030") {
    rarity = [](unsigned lead, unsigned trail) {
      if (trail < 0xA1) return 2;
      if (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xD7)) return 0;
      if (inRange(lead, 0xA4, 0xA9) || inRange(lead, 0xD8, 0xF7)) return 1;
      return 2;
    };
  } else if (encoding.name == "CP950") {
    rarity = [](unsigned lead, unsigned trail) {
      const unsigned code = lead << 8 | trail;
      if (inRange(code, 0xA140, 0xC67E)) return 0;
      if (inRange(lead, 0xC9, 0xF9)) return 1;
      return 2;
    };
  } else if (encoding.name == "CP949") {
    rarity = [](unsigned lead, unsigned trail) {
      if (trail < 0xA1) return 2;
      if (inRange(lead, 0xA1, 0xA3) || inRange(lead, 0xB0, 0xC8)) return 0;
      if (inRange(lead, 0xA5, 0xAC) || inRange(lead, 0xCA, 0xFD)) return 1;
      return 2;
    };
  } else {
    return 0;
  }
  int rare = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned lead = p[i];
    if (lead < 0x80 || !encoding.isLeadByte(static_cast<unsigned char>(lead)) || i + 1 >= n) {
      ++i;
      continue;
    }
    const unsigned trail = p[i + 1];
    // GB18030 writes the characters GBK lacks in four bytes, the second a digit.
    if (encoding.name == "GB18030" && inRange(trail, 0x30, 0x39)) {
      rare += 2;
      i += 4;
      continue;
    }
    rare += rarity(lead, trail);
    i += 2;
  }
  return rare;
}

}  // namespace kelvaro
