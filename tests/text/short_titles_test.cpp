// Short text fields in every script, each in the encoding a karaoke file
// writes it in (tests/support/short_titles.tsv): the guess must show each
// one's own characters, from a file holding it alone as a track name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/smf_builder.h"
#include "text/codec.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"

namespace {

struct ShortTitle {
  std::string script;
  std::string encoding;
  std::string text;  // UTF-8
  std::string source;

  friend std::ostream& operator<<(std::ostream& out, const ShortTitle& t) {
    return out << t.script << " " << t.encoding << " \"" << t.text << "\" (" << t.source << ")";
  }
};

std::vector<ShortTitle> readTitles() {
  std::vector<ShortTitle> titles;
  std::ifstream in(KELVARO_SHORT_TITLES);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      fields.push_back(line.substr(start, tab - start));
    }
    fields.push_back(line.substr(start));
    if (fields.size() == 4) titles.push_back({fields[0], fields[1], fields[2], fields[3]});
  }
  return titles;
}

const std::vector<ShortTitle>& Titles() {
  static const std::vector<ShortTitle> titles = readTitles();
  return titles;
}

TEST(ShortTitles, TableIsRead) { EXPECT_GE(Titles().size(), 1550u); }

class ShortTitleGuess : public ::testing::TestWithParam<ShortTitle> {};

TEST_P(ShortTitleGuess, ShowsItsOwnCharacters) {
  const ShortTitle& t = GetParam();
  const std::string bytes =
      t.encoding == "UTF-8" ? t.text : kelvaro::Codec(t.encoding).encode(t.text);
  smf::Track track;
  track.trackName(bytes).endOfTrack();
  const kelvaro::TextEncoding guessed = kelvaro::GuessFileEncoding(smf::file(1, 480, {track}));
  // The field's characters as its own encoding shows them (Windows-1258's
  // tone marks stay apart where the converter leaves them so).
  const auto own = kelvaro::FindEncoding(t.encoding);
  ASSERT_TRUE(own);
  EXPECT_EQ(kelvaro::DisplayText(bytes, kelvaro::TextDecoder(guessed)),
            kelvaro::DisplayText(bytes, kelvaro::TextDecoder(*own)))
      << "guessed " << guessed.name;
}

INSTANTIATE_TEST_SUITE_P(Fields, ShortTitleGuess, ::testing::ValuesIn(Titles()));

}  // namespace
