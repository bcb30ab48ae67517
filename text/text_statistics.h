// How often characters, and pairs of characters, occur in the text of each
// language MIDI files are written in: the tables that
// scripts/make-text-statistics generates from freely licensed word lists and
// character counts (it names them), compiled in as text_statistics_data.cpp.
// A cost is -ln(p) in tenths of a nat, so 0 is certain and 250 is the rarest
// kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro::text_statistics {

enum class Model : std::uint8_t {
  Alphabetic,   // letters, with the pairs a word's letters make (space: a word's edge)
  Ideographic,  // characters alone (Chinese: with the pairs its words hold), Japanese
};

struct CharacterCost {
  char32_t character;  // in lower case (FoldCase)
  std::uint8_t cost;
};

// The cost of `second` right after `first`, among all that follow `first`
// (Chinese: among all the uses of `first`, counting pairs inside words only).
struct PairCost {
  char32_t first;
  char32_t second;
  std::uint8_t cost;
};

struct LanguageTable {
  const char* name;  // "fr", "zh-Hant"
  Model model;
  std::span<const CharacterCost> characters;  // sorted by character
  std::span<const PairCost> pairs;            // sorted by first, then second
};

// A single-byte code page: the characters of bytes 0x80 to 0xFF (0: none;
// bytes below 0x80 are ASCII in every one the guess reads).
struct SingleByteTable {
  const char* name;  // the converter's name: "CP1251"
  char32_t upper[128];
};

// A letter and a combining tone mark, as Windows-1258 writes them, and the
// character they make; sorted by letter, then mark.
struct Composition {
  char32_t letter;
  char32_t mark;
  char32_t composed;
};

extern const CharacterCost kCharacters[];
extern const PairCost kPairs[];
extern const LanguageTable kLanguages[];
extern const std::size_t kLanguageCount;
extern const SingleByteTable kSingleByteTables[];
extern const std::size_t kSingleByteTableCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

}  // namespace kelvaro::text_statistics
