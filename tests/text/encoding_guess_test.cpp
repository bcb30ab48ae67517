#include "text/encoding_guess.h"

#include <gtest/gtest.h>

#include <string>

#include "support/script_samples.h"
#include "support/smf_builder.h"
#include "text/display_text.h"
#include "text/own_text.h"

namespace {

using kelvaro::FindEncoding;
using kelvaro::GuessFileEncoding;
using kelvaro::TextDecoder;
using smf::Track;

smf::Bytes karaokeFile(const smf::ScriptSample& s) {
  Track track;
  track.trackName(s.bytes(s.trackName)).noteOn(0, 0, 60, 100);
  for (const char* line : s.lines) track.text(10, s.bytes(line) + "/");
  track.endOfTrack();
  return smf::file(1, 480, {track});
}

class ScriptGuess : public ::testing::TestWithParam<smf::ScriptSample> {};

TEST_P(ScriptGuess, FileTextReadsInItsOwnScript) {
  const smf::ScriptSample& s = GetParam();
  const kelvaro::TextEncoding guess = GuessFileEncoding(karaokeFile(s));
  EXPECT_EQ(guess.name, s.encoding);
  const TextDecoder decoder(guess);
  EXPECT_EQ(kelvaro::DisplayText(s.bytes(s.trackName), decoder), s.trackName);
  EXPECT_EQ(kelvaro::DisplayText(s.bytes(s.lines[1]), decoder), s.lines[1]);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptGuess, ::testing::ValuesIn(smf::ScriptSamples()),
                         [](const auto& param) { return std::string(param.param.script); });

smf::Bytes fileWithTexts(std::initializer_list<std::string> texts) {
  Track track;
  for (const std::string& text : texts) track.text(0, text);
  track.endOfTrack();
  return smf::file(1, 480, {track});
}

TEST(EncodingGuess, AsciiAndUtf8FilesAreUtf8) {
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({"Hello/", "world"})).name, "UTF-8");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({"caf\xC3\xA9", "\xE3\x82\xAB"})).name, "UTF-8");
  EXPECT_EQ(GuessFileEncoding(smf::file(1, 480, {})).name, "UTF-8");
}

TEST(EncodingGuess, WesternTextWithAFewAccentsStaysWindows1252) {
  const char* cases[][2] = {
      {"Don\x92t cry for me Argentina", "Yesterday all my troubles"},
      {"Caf\xE9 au lait", "Se\xF1or, \xBFqu\xE9 tal?"},
      {"M\xFC"
       "de bin ich",
       "\xAB Ch\xE8re amie \xBB"},
  };
  for (const auto& texts : cases) {
    EXPECT_EQ(GuessFileEncoding(fileWithTexts({texts[0], texts[1]})).name, "CP1252") << texts[0];
  }
}

// English lyrics full of contractions with Windows-1252's curly apostrophe
// ("you’re", "I’m"), as a real .kar file sings them: Mac Roman reads each as
// í inside the word ("youíre"), which no English word holds.
TEST(EncodingGuess, ContractionsWithCurlyApostrophesStayWindows1252) {
  Track track;
  for (int i = 0; i < 12; ++i) {
    for (const char* word : {" you\x92re", " I\x92m", " who\x92s", "/It\x92s", "/Can\x92t"}) {
      track.lyric(0, word);
    }
  }
  track.endOfTrack();
  EXPECT_EQ(GuessFileEncoding(smf::file(0, 480, {track})).name, "CP1252");
}

// Karaoke lyrics that split their syllables with soft hyphens, one event a
// syllable and some events a soft hyphen alone, as choral files do: the
// soft hyphen is a Western sign, not the Cyrillic letter of DOS's
// code page that the same byte is.
TEST(EncodingGuess, LyricsSplitBySoftHyphensStayWindows1252) {
  Track track;
  for (int i = 0; i < 6; ++i) {
    for (const char* syllable :
         {"Ky", "\xAD ", "ri", "\xAD ", "e ", "e", "\xAD ", "lei", "\xAD ", "son "}) {
      track.lyric(0, syllable);
    }
  }
  track.endOfTrack();
  EXPECT_EQ(GuessFileEncoding(smf::file(0, 480, {track})).name, "CP1252");
}

// A short line the detector calls Mac Cyrillic reads as Windows-1251, the
// code page of Windows files.
TEST(EncodingGuess, WindowsCodePagesBeforeTheirMacAndIsoSiblings) {
  const std::string cyrillic = kelvaro::Codec("CP1251").encode("Ой, то не вечер");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({cyrillic})).name, "CP1251");
  const std::string koi8 =
      kelvaro::Codec("KOI8-R").encode("Ой, то не вечер, то не вечер, мне малым-мало спалось");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({koi8})).name, "KOI8-R");
}

// Long files are guessed from their first events: whole events, so that no
// character is cut in two at the end of what is taken.
TEST(EncodingGuess, LongFileGuessedFromWholeEvents) {
  const std::string line = kelvaro::Codec("CP932").encode("この道ずっとゆけば、あの街に続いてる");
  Track track;
  for (int i = 0; i < 2000; ++i) track.lyric(10, line.substr(0, 2 + 2 * (i % 17)) + "\r");
  track.endOfTrack();
  EXPECT_EQ(GuessFileEncoding(smf::file(0, 96, {track})).name, "CP932");
}

TEST(EncodingGuess, HalfWidthKatakanaAreShiftJis) {
  const std::string katakana = kelvaro::Codec("CP932").encode("ｶﾝﾄﾘｰ ﾛｰﾄﾞ");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({katakana})).name, "CP932");
}

// Tagged events name their own encoding and leave the rest to the guess.
TEST(EncodingGuess, TaggedTextIsLeftToItsTag) {
  const std::string japanese = kelvaro::Codec("CP932").encode("カラオケ");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({"{@JP}" + japanese, "{@LATIN}caf\xE9"})).name,
            "UTF-8");
  const std::string russian = kelvaro::Codec("CP1251").encode("Калинка, калинка, калинка моя!");
  EXPECT_EQ(GuessFileEncoding(fileWithTexts({"{@JP}" + japanese, russian})).name, "CP1251");
}

// Bytes outside meta events that look like FF 01 (a delta time, a SysEx
// length) do not count as text.
TEST(EncodingGuess, MidiDataTakenForTextIsLeftOut) {
  Track track;
  track.raw(0x3F81, smf::bytes({0x90, 0x3C, 0x64}));  // delta bytes FF 01
  track.sysex(0, smf::bytes({0x7E, 0xFF, 0x01, 0x05, 0x10, 0x80, 0x90, 0xA0, 0xB0}));
  track.text(0, "plain").endOfTrack();
  const kelvaro::FileText text = kelvaro::GatherFileText(smf::file(0, 96, {track}));
  EXPECT_TRUE(text.sample.empty());
  EXPECT_TRUE(text.allUtf8);
}

TEST(FindEncoding, NamesInAnySpelling) {
  EXPECT_EQ(FindEncoding("shift_jis")->name, "CP932");
  EXPECT_EQ(FindEncoding("SJIS")->name, "CP932");
  EXPECT_EQ(FindEncoding("windows-1251")->name, "CP1251");
  EXPECT_EQ(FindEncoding("tis-620")->name, "CP874");
  EXPECT_EQ(FindEncoding("gbk")->name, "GB18030");
  EXPECT_EQ(FindEncoding("big5")->name, "CP950");
  EXPECT_EQ(FindEncoding("euc-kr")->name, "CP949");
  EXPECT_EQ(FindEncoding("utf8")->name, "UTF-8");
  EXPECT_EQ(FindEncoding("koi8-r")->kind, kelvaro::TextEncoding::Kind::SingleByte);
  EXPECT_FALSE(FindEncoding("no-such-encoding"));
  EXPECT_FALSE(FindEncoding(""));
}

// UTF-16 is read event by event, so it is offered by name; other encodings
// that read ASCII bytes otherwise are not.
TEST(FindEncoding, RefusesEncodingsThatChangeAsciiButUtf16) {
  EXPECT_FALSE(FindEncoding("UTF-32"));
  for (const char* name : {"UTF-16", "utf-16le", "UTF16BE"}) {
    ASSERT_TRUE(FindEncoding(name)) << name;
    EXPECT_EQ(FindEncoding(name)->kind, kelvaro::TextEncoding::Kind::Utf16) << name;
  }
  EXPECT_EQ(FindEncoding("utf16le")->name, "UTF-16LE");
  EXPECT_EQ(FindEncoding("mac")->name, "MACINTOSH");
}

// The guess chooses only encodings that iconv and Windows both read, so that
// a file shows the same characters on every system: run on each, this finds
// every one known to the system's converter.
TEST(EncodingGuess, ChoosesOnlyEncodingsEverySystemReads) {
  for (const std::string_view name : kelvaro::EncodingsTheGuessMayChoose()) {
    const auto encoding = FindEncoding(name);
    ASSERT_TRUE(encoding) << name;
    std::string out;
    EXPECT_EQ(kelvaro::Codec(encoding->name).decode("A\xE9\xE9", out), 0u) << name;
  }
}

// Every encoding offered reads each ASCII byte as itself, so ASCII text needs
// no converting; Shift-JIS reads 5C as a backslash, not a yen sign.
TEST(CommonEncodings, AsciiReadsAsItself) {
  std::string ascii;
  for (int b = 0x20; b < 0x7F; ++b) ascii.push_back(static_cast<char>(b));
  ASSERT_EQ(kelvaro::CommonEncodings().size(), 14u);
  for (const auto& encoding : kelvaro::CommonEncodings()) {
    std::string out;
    TextDecoder(encoding).appendLine(out, ascii + "\xE9");
    EXPECT_EQ(out.substr(0, ascii.size()), ascii) << encoding.name;
  }
}

TEST(TextDecoder, LinesByKindOfEncoding) {
  const TextDecoder cyrillic(*FindEncoding("cp1251"));
  const TextDecoder japanese(*FindEncoding("cp932"));
  // A single-byte file keeps a line that is valid UTF-8 as UTF-8.
  EXPECT_EQ(kelvaro::DisplayText("caf\xC3\xA9\r\n\xCC\xE8\xF0", cyrillic),
            "caf\xC3\xA9\n\xD0\x9C\xD0\xB8\xD1\x80");
  // A two-byte file reads every line in its encoding: 83 5C is ソ.
  EXPECT_EQ(kelvaro::DisplayText("\x83\x5C", japanese), "ソ");
  // Bytes that are no character show as U+FFFD.
  EXPECT_EQ(kelvaro::DisplayText("a\x81", japanese), "a\xEF\xBF\xBD");
  // The program's own text reads as UTF-8; a line of the file that only
  // looks like it reads in the file's encoding.
  EXPECT_EQ(kelvaro::DisplayText(kelvaro::OwnText(" File name: /k/\xE3\x82\xAB.kar"), japanese),
            " File name: /k/\xE3\x82\xAB.kar");
  EXPECT_EQ(kelvaro::DisplayText(" File name: \x83\x5C", japanese), " File name: ソ");
}

}  // namespace
