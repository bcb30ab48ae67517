// The likelihood of a reading and the tables behind it: the tables are
// sorted as their lookups assume and hold letters in the case the lookups
// fold to, the compiled code pages read as the system's converter does, and
// the cost ranks a text's own reading first where the old rules could not.
#include "text/reading_likelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "text/codec.h"
#include "text/text_encoding.h"
#include "text/text_statistics.h"
#include "text/utf8.h"

namespace {

namespace ts = kelvaro::text_statistics;
using kelvaro::FoldCase;
using kelvaro::ReadingCost;

TEST(TextStatistics, TablesAreSortedForTheirLookups) {
  ASSERT_GT(ts::kLanguageCount, 30u);
  for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
    const ts::LanguageTable& language = ts::kLanguages[i];
    EXPECT_FALSE(language.characters.empty()) << language.name;
    EXPECT_TRUE(
        std::is_sorted(language.characters.begin(), language.characters.end(),
                       [](const auto& a, const auto& b) { return a.character < b.character; }))
        << language.name;
    EXPECT_TRUE(std::is_sorted(language.pairs.begin(), language.pairs.end(),
                               [](const auto& a, const auto& b) {
                                 return a.first < b.first ||
                                        (a.first == b.first && a.second < b.second);
                               }))
        << language.name;
  }
  EXPECT_TRUE(std::is_sorted(ts::kCompositions, ts::kCompositions + ts::kCompositionCount,
                             [](const auto& a, const auto& b) {
                               return a.letter < b.letter ||
                                      (a.letter == b.letter && a.mark < b.mark);
                             }));
}

// The generator folds case as FoldCase does: every letter of an alphabetic
// table is already folded, or a reading in capitals would find nothing.
TEST(TextStatistics, AlphabeticTablesHoldFoldedLetters) {
  for (std::size_t i = 0; i < ts::kLanguageCount; ++i) {
    const ts::LanguageTable& language = ts::kLanguages[i];
    if (language.model != ts::Model::Alphabetic) continue;
    for (const ts::CharacterCost& entry : language.characters) {
      EXPECT_EQ(FoldCase(entry.character), entry.character)
          << language.name << " U+" << std::hex << static_cast<unsigned>(entry.character);
    }
  }
}

TEST(FoldCase, CapitalsOfEachAlphabet) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'A', U'a'}, {U'À', U'à'}, {U'Ł', U'ł'}, {U'Ő', U'ő'}, {U'Ÿ', U'ÿ'}, {U'İ', U'i'},
      {U'Ş', U'ş'}, {U'Ά', U'ά'}, {U'Ω', U'ω'}, {U'Ж', U'ж'}, {U'Ё', U'ё'}, {U'Ґ', U'ґ'},
      {U'Ệ', U'ệ'}, {U'Ư', U'ư'}, {U'ß', U'ß'}, {U'ı', U'ı'}, {U'א', U'א'}, {U'ก', U'ก'},
  };
  for (const auto& [capital, small] : cases) {
    EXPECT_EQ(FoldCase(capital), small) << static_cast<unsigned>(capital);
  }
}

// The guess reads single-byte candidates with compiled code pages; they read
// each byte as the system's converter does, but for a sign or two where
// vendors differ (Mac Roman's Δ and ∆, its Apple logo).
TEST(TextStatistics, CompiledCodePagesReadAsTheConverter) {
  ASSERT_GE(ts::kSingleByteTableCount, 20u);
  for (std::size_t i = 0; i < ts::kSingleByteTableCount; ++i) {
    const ts::SingleByteTable& table = ts::kSingleByteTables[i];
    kelvaro::Codec codec(table.name);
    ASSERT_TRUE(codec.valid()) << table.name;
    int defined = 0;
    int agreeing = 0;
    for (int byte = 0x80; byte < 0x100; ++byte) {
      std::string system;
      if (codec.decode(std::string(1, static_cast<char>(byte)), system) != 0) continue;
      const char32_t compiled = table.upper[byte - 0x80];
      if (compiled == 0 || (compiled >= 0xE000 && compiled <= 0xF8FF)) continue;
      ++defined;
      std::string mine;
      kelvaro::AppendUtf8(mine, compiled);
      if (mine == system) ++agreeing;
    }
    EXPECT_GE(defined, 90) << table.name;
    EXPECT_GE(agreeing, defined - 3) << table.name;
  }
}

double costOf(const char* encoding, const std::string& utf8) {
  return ReadingCost(utf8, *kelvaro::FindEncoding(encoding));
}

// Each pair: a text's own reading, and the reading of its bytes in the
// encoding an older guess took; the own one costs less.
TEST(ReadingCost, OwnReadingIsLikelierThanTheWrongOne) {
  struct Case {
    const char* ownEncoding;
    const char* own;
    const char* otherEncoding;
    const char* other;
  };
  const Case cases[] = {
      {"CP1252", "Liù", "CP1257", "Lił"},
      {"CP1252", "Raúl", "CP1250", "Raśl"},
      {"GB18030", "竖琴", "CP1256", "تْاظ"},
      {"GB18030", "茉莉花", "MACINTOSH", "‹‘¿Úª®"},
      {"CP932", "　Yesterday", "MACINTOSH", "Å@Yesterday"},
      {"CP1252", "Ragtime² ©1998", "CP932", "Ragtimeｲ ｩ1998"},
      {"CP1251", "Калинка", "CP1252", "Êàëèíêà"},
      {"CP874", "ลอยกระทง", "CP1252", "ÅÍÂ¡ÃÐ·§"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(costOf(c.ownEncoding, c.own), costOf(c.otherEncoding, c.other)) << c.own;
  }
}

// The count stops once past its limit, and below it gives the full cost.
TEST(ReadingCost, StopsPastItsLimit) {
  const std::string text = "Калинка, калинка, калинка моя";
  const double full = costOf("CP1251", text);
  ASSERT_TRUE(std::isfinite(full));
  const kelvaro::TextEncoding encoding = *kelvaro::FindEncoding("CP1251");
  EXPECT_DOUBLE_EQ(ReadingCost(text, encoding, full + 1), full);
  EXPECT_TRUE(std::isinf(ReadingCost(text, encoding, full / 2)));
  EXPECT_TRUE(std::isinf(ReadingCost(text, *kelvaro::FindEncoding("UTF-16LE"))));
}

}  // namespace
