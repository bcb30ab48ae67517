// Small files for the ways an automatic encoding once went wrong, each with
// the characters it must show: in the report (track names) and in the lyrics.
// The bytes are made with the system's converter from readable text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/smf_builder.h"
#include "text/codec.h"

namespace smf {

struct EncodingCause {
  const char* cause;
  Bytes file;
  std::vector<std::string> trackNames;  // UTF-8, as the report shows them
  std::vector<std::string> lyricLines;  // UTF-8, lines the lyrics show

  friend std::ostream& operator<<(std::ostream& out, const EncodingCause& c) {
    return out << c.cause;
  }
};

inline Bytes encoded(const char* encoding, const std::string& utf8) {
  return kelvaro::Codec(encoding).encode(utf8);
}

// UTF-16 with or without a byte-order mark, from UTF-8 (the characters of
// the Basic Multilingual Plane).
inline Bytes utf16(const std::string& utf8, bool bigEndian, bool withMark) {
  Bytes out;
  auto unit = [&](unsigned u) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? Bytes{high, low} : Bytes{low, high};
  };
  if (withMark) unit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b >= 0xE0 ? 3 : 2;
    unsigned c = length == 1 ? b : b & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < length; ++k) c = c << 6 | (utf8[i + k] & 0x3F);
    unit(c);
    i += length;
  }
  return out;
}

inline const std::vector<EncodingCause>& EncodingCauses() {
  static const std::vector<EncodingCause> causes = [] {
    std::vector<EncodingCause> all;
    {
      // uchardet answers Windows-1250 for these two bytes; "ˇ" is no letter.
      Track t;
      t.trackName(encoded("CP1252", "¡Adiós amigos")).lyric(0, "la la\r").endOfTrack();
      all.push_back({"SpanishInvertedMarkIsWestern", file(1, 480, {t}), {"¡Adiós amigos"}, {}});
    }
    {
      // uchardet answers ISO-8859-7: Greek letters of mixed case.
      Track t;
      t.trackName(encoded("CP1256", "يا حبيبي")).endOfTrack();
      all.push_back({"ArabicIsNotGreek", file(1, 480, {t}), {"يا حبيبي"}, {}});
    }
    {
      // Markers are never shown, and their "N°" does not count.
      Track t;
      for (int i = 1; i <= 6; ++i) t.meta(0, 0x06, encoded("CP1252", "N°" + std::to_string(i)));
      t.trackName("Chanson")
          .text(0, encoded("CP1252", "Très cher/"))
          .text(0, encoded("CP1252", "La première fois/"))
          .text(0, encoded("CP1252", "Où es-tu/"))
          .endOfTrack();
      all.push_back({"FrenchMarkersDoNotVote",
                     file(1, 480, {t}),
                     {},
                     {"Très cher", "La première fois", "Où es-tu"}});
    }
    {
      // Stray bytes after the words, which uchardet calls ISO-8859-3, a
      // script with no Windows code page (and which Windows lacks): FF reads
      // as in Western text.
      Track t;
      t.trackName("Song");
      for (const char* word : {"love", " you", " baby"}) t.lyric(0, std::string(word) + "\xFF");
      t.lyric(0, "\r").endOfTrack();
      all.push_back({"StrayBytesStayWestern", file(1, 480, {t}), {}, {"loveÿ youÿ babyÿ"}});
    }
    {
      // A three-character title and a two-character lyric in Big5.
      Track t;
      t.trackName(encoded("CP950", "甜蜜蜜"))
          .lyric(0, encoded("CP950", "你好") + "\r")
          .endOfTrack();
      all.push_back({"ShortBig5", file(1, 480, {t}), {"甜蜜蜜"}, {"你好"}});
    }
    {
      // Mac Roman curly quotes, D2 and D3, and its apostrophe D5.
      Track t;
      t.trackName(encoded("MACINTOSH", "“Yesterday”"))
          .lyric(0, encoded("MACINTOSH", "It’s “over” now\r"))
          .endOfTrack();
      all.push_back({"MacRomanQuotes", file(1, 480, {t}), {"“Yesterday”"}, {"It’s “over” now"}});
    }
    {
      // UTF-16: a name with a big-endian mark in a file of Windows-1258
      // lyrics, a little-endian lyric, and a tagged text event whose "/"
      // ends the line on a character.
      Track t;
      t.trackName(utf16("Hà Nội mùa thu", true, true))
          .lyric(0, encoded("CP1258", "Hà Nội mùa thu, cây cơm nguội vàng\r"))
          .lyric(0, utf16("Như có Bác Hồ\r", false, true))
          .text(0, "{@UTF-16LE}" + utf16("trong ngày vui/đại thắng/", false, false))
          .endOfTrack();
      all.push_back(
          {"Utf16Events",
           file(1, 480, {t}),
           {"Hà Nội mùa thu"},
           {"Hà Nội mùa thu, cây cơm nguội vàng", "Như có Bác Hồ", "trong ngày vui", "đại thắng"}});
    }
    {
      // Hungarian whose other accented letters all exist in Windows-1252.
      Track t;
      t.trackName(encoded("CP1250", "Érik a szőlő")).endOfTrack();
      all.push_back({"HungarianDoubleAcute", file(1, 480, {t}), {"Érik a szőlő"}, {}});
    }
    {
      // One ù in an Italian name, one ú in a Spanish one: Windows-1257 and
      // Windows-1250 read them cleanly as ł and ś, and uchardet calls such
      // short text Baltic or Central European.
      Track t;
      t.trackName(encoded("CP1252", "Liù"))
          .lyric(0, encoded("CP1252", "Non piangere, Liù\r"))
          .lyric(0, encoded("CP1252", "più\r"))
          .endOfTrack();
      all.push_back(
          {"ItalianGraveIsWestern", file(1, 480, {t}), {"Liù"}, {"Non piangere, Liù", "più"}});
      Track s;
      s.trackName(encoded("CP1252", "Raúl")).endOfTrack();
      all.push_back({"SpanishAcuteIsWestern", file(1, 480, {s}), {"Raúl"}, {}});
    }
    {
      // Two and three everyday characters in GBK, which read as Arabic
      // letters with a misplaced sukun and as Mac Roman signs.
      Track harp;
      harp.trackName(encoded("GB18030", "竖琴")).endOfTrack();
      all.push_back({"TwoCharacterGbkTitle", file(1, 480, {harp}), {"竖琴"}, {}});
      Track song;
      song.trackName(encoded("GB18030", "茉莉花")).endOfTrack();
      all.push_back({"ThreeCharacterGbkTitle", file(1, 480, {song}), {"茉莉花"}, {}});
    }
    {
      // Latin signs that Shift-JIS reads as half-width katakana glued to
      // the letters.
      Track t;
      t.trackName(encoded("CP1252", "Ragtime² ©1998")).endOfTrack();
      all.push_back({"LatinSignsAreNotKatakana", file(1, 480, {t}), {"Ragtime² ©1998"}, {}});
    }
    {
      // A Mac apostrophe before a capital, which Windows-1250 reads as Ő.
      Track t;
      t.trackName(encoded("MACINTOSH", "’S Wonderful")).endOfTrack();
      all.push_back({"MacApostropheBeforeCapital", file(1, 480, {t}), {"’S Wonderful"}, {}});
    }
    {
      // A Japanese full-width space (81 40) before an ASCII title, which Mac
      // Roman reads as "Å@".
      Track t;
      t.trackName(encoded("CP932", "　Yesterday")).endOfTrack();
      all.push_back({"JapaneseFullWidthSpace", file(1, 480, {t}), {"　Yesterday"}, {}});
    }
    {
      // ASCII and valid UTF-8 show as they are.
      Track t;
      t.trackName("Caf\xC3\xA9 au lait").lyric(0, "Hello world\r").endOfTrack();
      all.push_back(
          {"AsciiAndUtf8Unchanged", file(1, 480, {t}), {"Caf\xC3\xA9 au lait"}, {"Hello world"}});
    }
    return all;
  }();
  return causes;
}

}  // namespace smf
