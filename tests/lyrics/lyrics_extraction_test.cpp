#include "lyrics/lyrics_extraction.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "midifile/midi_file_component.h"
#include "support/fake_lyrics_window.h"
#include "support/script_samples.h"
#include "support/smf_builder.h"
#include "text/display_text.h"

namespace {

using smf::Track;

// Each line after its CR LF and its indent of ten spaces.
std::string lyricLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) {
    text += "\r\n          ";
    text += line;
  }
  return text;
}

std::string shown(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

const std::string kNoLyrics = "\r\n          There are no lyrics in this file";

class LyricsTest : public ::testing::Test {
 protected:
  std::filesystem::path write(std::string_view name, const smf::Bytes& bytes) {
    const std::filesystem::path path = dir / name;
    smf::writeFile(path, bytes);
    return path;
  }
  // The three header lines, the last followed by an empty line.
  static std::string headerLines(const std::filesystem::path& file, int tracks) {
    return lyricLines({" File name: " + shown(file), " No of tracks:  " + std::to_string(tracks),
                       " Track Format:  1 Time Format:  480\r\n"});
  }

  smf::TempDir dir;
  kelvaro::MidiFileComponent mf1;
  FakeLyricsWindow window;
};

struct LyricsCase {
  const char* label;
  std::vector<Track> tracks;
  std::vector<std::string> lines;  // empty: the file has no lyrics
  int yields;                      // one a track, one a line ended by CR or "/"
  int shows;                       // at the first line ended by CR or "/", if any
};

// Failures name the case, not its bytes.
void PrintTo(const LyricsCase& c, std::ostream* out) { *out << c.label; }

class LyricsTextTest : public LyricsTest, public ::testing::WithParamInterface<LyricsCase> {};

TEST_P(LyricsTextTest, CaptionAndText) {
  const LyricsCase& c = GetParam();
  const auto file = write("song.kar", smf::file(1, 480, c.tracks));
  mf1.FilePath(file);

  kelvaro::ShowLyrics(mf1, window);

  EXPECT_EQ(window.caption, "Quavertide Lyric Display - " + shown(file));
  if (c.lines.empty()) {
    EXPECT_EQ(window.text, kNoLyrics);
  } else {
    std::string expected = headerLines(file, static_cast<int>(c.tracks.size()));
    for (const std::string& line : c.lines) expected += lyricLines({line});
    expected += lyricLines({""});
    EXPECT_EQ(window.text, expected);
  }
  EXPECT_EQ(window.yields, c.yields);
  EXPECT_EQ(window.shows, c.shows);
  EXPECT_FALSE(mf1.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Events, LyricsTextTest,
    ::testing::Values(
        // Lyric events (type 5): CR ends a line, LF adds an empty one.
        LyricsCase{"SyllablesJoinUntilCr",
                   {Track()
                        .trackName("Words")
                        .lyric(0, "Hel")
                        .noteOn(0, 0, 60, 90)
                        .lyric(96, "lo\r")
                        .lyric(96, "world\r")
                        .endOfTrack()},
                   {"Hello", "world"},
                   3,
                   1},
        LyricsCase{"CrLfGivesAnEmptyLineAfter",
                   {Track().lyric(0, "line\r\n").endOfTrack()},
                   {"line", ""},
                   2,
                   1},
        LyricsCase{"LfBeforeTheLineIsCompleteComesFirst",
                   {Track().lyric(0, "Hel").lyric(0, "\n").lyric(0, "lo\r").endOfTrack()},
                   {"", "Hello"},
                   2,
                   1},
        LyricsCase{"EmptyLyricEventIsOneSpace",
                   {Track().lyric(0, "a").lyric(0, "").lyric(0, "b\r").endOfTrack()},
                   {"a b"},
                   2,
                   1},
        LyricsCase{"SlashAndBackslashAreLettersInLyricEvents",
                   {Track().lyric(0, "a/b\\c\r").endOfTrack()},
                   {"a/b\\c"},
                   2,
                   1},
        // Text events (type 1), karaoke style.
        LyricsCase{"SlashEndsALine",
                   {Track().text(0, "Sun").text(0, "ny/").text(0, "day/").endOfTrack()},
                   {"Sunny", "day"},
                   3,
                   1},
        LyricsCase{"BackslashStartsAParagraph",
                   {Track().text(0, "one").text(0, "\\two").text(0, "/three/").endOfTrack()},
                   {"one", "", "two", "three"},
                   3,
                   1},
        LyricsCase{"BackslashAtTheEndLeavesItsEmptyLines",
                   {Track().text(0, "end\\").endOfTrack()},
                   {"end", "", ""},
                   1,
                   0},
        LyricsCase{"InformationLinesAddNothing",
                   {Track()
                        .text(0, "@KMIDI KARAOKE FILE")
                        .text(0, "@TSunny Street")
                        .text(0, "Hi/")
                        .endOfTrack()},
                   {"Hi"},
                   2,
                   1},
        LyricsCase{"AtInsideAnEventKeepsWhatCameBefore",
                   {Track().text(0, "Hi@there/").text(0, "/").endOfTrack()},
                   {"Hi"},
                   2,
                   1},
        LyricsCase{"EmptyTextEventIsOneSpace",
                   {Track().text(0, "a").text(0, "").text(0, "b/").endOfTrack()},
                   {"a b"},
                   2,
                   1},
        LyricsCase{"CrAndLfAreLettersInTextEvents",
                   {Track().text(0, "a\rb\nc/").endOfTrack()},
                   {"a\rb\nc"},
                   2,
                   1},
        // Lines that never end are added once at the end, and the
        // extraction leaves showing the window to its caller.
        LyricsCase{"NoBreakGivesOneLineAtTheEnd",
                   {Track().lyric(0, "la").text(0, "la").endOfTrack()},
                   {"lala"},
                   1,
                   0},
        LyricsCase{"TrackOrderThenMessageOrder",
                   {Track().lyric(0, "a\r").text(0, "b/").endOfTrack(),
                    Track().text(0, "c/").lyric(0, "d\r").endOfTrack()},
                   {"a", "b", "c", "d"},
                   6,
                   1},
        LyricsCase{"OtherMetaEventsAreNotLyrics",
                   {Track()
                        .trackName("Name/")
                        .meta(0, 0x02, "(c)\r")
                        .meta(0, 0x06, "Verse/")
                        .endOfTrack()},
                   {},
                   1,
                   0},
        LyricsCase{"OnlyInformationLinesMeansNoLyrics",
                   {Track().text(0, "@KMIDI KARAOKE FILE").endOfTrack(),
                    Track().text(0, "@LENGL").endOfTrack()},
                   {},
                   2,
                   0},
        LyricsCase{"NoTracks", {}, {}, 0, 0}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST_F(LyricsTest, WindowShownOnceAtTheFirstCompleteLine) {
  Track words;
  words.lyric(0, "Hel").lyric(0, "lo\r").lyric(0, "world\r").endOfTrack();
  const auto file = write("song.mid", smf::file(1, 480, {words}));
  mf1.FilePath(file);

  kelvaro::ShowLyrics(mf1, window);

  EXPECT_EQ(window.shows, 1);
  EXPECT_EQ(window.textAtFirstShow, headerLines(file, 1) + lyricLines({"Hello"}));
}

TEST_F(LyricsTest, EmptyFilePathLeavesCaptionAndText) {
  window.text = "earlier lyrics";

  kelvaro::ShowLyrics(mf1, window);

  EXPECT_EQ(window.caption, "Quavertide - Lyrics Display");
  EXPECT_EQ(window.text, "earlier lyrics");
  EXPECT_EQ(window.shows + window.yields, 0);
}

TEST_F(LyricsTest, FileThatCannotBeOpenedLeavesCaptionAndText) {
  window.text = "earlier lyrics";
  mf1.FilePath(dir / "missing.kar");

  EXPECT_THROW(kelvaro::ShowLyrics(mf1, window), kelvaro::MidiFileError);

  EXPECT_EQ(window.caption, "Quavertide - Lyrics Display");
  EXPECT_EQ(window.text, "earlier lyrics");
}

TEST_F(LyricsTest, UndecodableTrackEndsTheExtractionWithTheLinesSoFar) {
  Track words;
  words.lyric(0, "Hi\r").lyric(0, "there").endOfTrack();
  Track broken;
  broken.verbatim(smf::bytes({0x00, 0x40, 0x40})).endOfTrack();  // data byte, no status yet
  const auto file = write("broken.kar", smf::file(1, 480, {words, broken}));
  mf1.FilePath(file);

  EXPECT_THROW(kelvaro::ShowLyrics(mf1, window), kelvaro::MidiFileError);

  EXPECT_EQ(window.caption, "Quavertide Lyric Display - " + shown(file));
  EXPECT_EQ(window.text, headerLines(file, 2) + lyricLines({"Hi"}));
  EXPECT_TRUE(mf1.isOpen());
}

TEST_F(LyricsTest, FailureFromTheWindowEndsTheExtractionWithTheLinesSoFar) {
  Track words;
  words.text(0, "one/").text(0, "two/").text(0, "three/").endOfTrack();
  const auto file = write("song.kar", smf::file(1, 480, {words}));
  mf1.FilePath(file);
  window.onYield = [](FakeLyricsWindow& w) {
    if (w.yields == 3) throw std::runtime_error("window gone");
  };

  EXPECT_THROW(kelvaro::ShowLyrics(mf1, window), std::runtime_error);

  EXPECT_EQ(window.text, headerLines(file, 1) + lyricLines({"one", "two"}));
  EXPECT_TRUE(mf1.isOpen());
}

// Lyrics in the scripts users sing in, guessed with no setting.
class LyricsScriptTest : public LyricsTest,
                         public ::testing::WithParamInterface<smf::ScriptSample> {};

TEST_P(LyricsScriptTest, LinesReadInTheirOwnScript) {
  const smf::ScriptSample& s = GetParam();
  Track track;
  track.trackName(s.bytes(s.trackName));
  for (const char* line : s.lines) track.text(0, s.bytes(line) + "/");
  track.endOfTrack();
  mf1.FilePath(write("song.kar", smf::file(1, 480, {track})));

  kelvaro::ShowLyrics(mf1, window);

  EXPECT_EQ(window.encoding.name, s.encoding);
  const std::string shownText =
      kelvaro::DisplayText(window.text, kelvaro::TextDecoder(window.encoding));
  for (const char* line : s.lines) {
    EXPECT_NE(shownText.find("\n          " + std::string(line) + "\n"), std::string::npos) << line;
  }
}

// The program's own lines are handed over as its own, not recognised by how
// they begin: a lyric line that begins like the line naming the file reads
// in the file's encoding.
TEST_F(LyricsTest, LyricLineBeginningLikeTheFileNameLineReadsInTheFilesEncoding) {
  const smf::ScriptSample& japanese = smf::ScriptSamples().front();
  Track track;
  track.trackName(japanese.bytes(japanese.trackName));
  track.text(0, japanese.bytes(japanese.lines[0]) + "/");
  track.text(0, "File name: " + japanese.bytes(japanese.lines[1]) + "/");
  track.endOfTrack();
  const auto file = write("song.kar", smf::file(1, 480, {track}));
  mf1.FilePath(file);

  kelvaro::ShowLyrics(mf1, window);

  ASSERT_EQ(window.encoding.name, "CP932");
  EXPECT_EQ(window.ownTexts.front(), " File name: " + shown(file));
  const std::string shownText =
      kelvaro::DisplayText(window.kept, kelvaro::TextDecoder(window.encoding));
  EXPECT_EQ(shownText.find("\n           File name: " + shown(file) + "\n"), 0u) << shownText;
  EXPECT_NE(shownText.find("\n          File name: " + std::string(japanese.lines[1]) + "\n"),
            std::string::npos)
      << shownText;
}

INSTANTIATE_TEST_SUITE_P(Scripts, LyricsScriptTest, ::testing::ValuesIn(smf::ScriptSamples()),
                         [](const auto& param) { return std::string(param.param.script); });

struct TrailByteCase {
  const char* encoding;
  const char* text;  // UTF-8; its characters have "\" or "@" as second byte
};

void PrintTo(const TrailByteCase& c, std::ostream* out) { *out << c.encoding; }

class LyricsTrailByteTest : public LyricsTest,
                            public ::testing::WithParamInterface<TrailByteCase> {};

// In a two-byte encoding "\" (5C) and "@" (40) can be a character's second
// byte: Shift-JIS ソ is 83 5C and ァ 83 40; Big5 許 is B3 5C. Such bytes are
// no marks: the line is neither cut nor ended there.
TEST_P(LyricsTrailByteTest, MarksAreReadOnWholeCharacters) {
  const TrailByteCase& c = GetParam();
  window.chosenEncoding = kelvaro::FindEncoding(c.encoding);
  ASSERT_TRUE(window.chosenEncoding);
  kelvaro::Codec codec(c.encoding);
  const std::string bytes = codec.encode(c.text);
  ASSERT_TRUE(bytes.find_first_of("\\@") != std::string::npos);
  Track track;
  track.text(0, bytes + "/").text(0, bytes + "\\").text(0, "next@ info").endOfTrack();
  const auto file = write("song.kar", smf::file(1, 480, {track}));
  mf1.FilePath(file);

  kelvaro::ShowLyrics(mf1, window);

  EXPECT_EQ(window.text,
            headerLines(file, 1) + lyricLines({bytes, bytes, "\r\n          next", ""}));
  EXPECT_EQ(window.shows, 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LyricsTrailByteTest,
                         ::testing::Values(TrailByteCase{"CP932", "ソフト表示ァ"},
                                           TrailByteCase{"CP950", "許功蓋"}));

// A tag at the start of an event names the encoding of the rest of it and is
// not shown.
TEST_F(LyricsTest, EncodingTagsNameTheTextAfterThem) {
  const std::string japanese = kelvaro::Codec("CP932").encode("ソフトのカラオケ");
  Track track;
  track.text(0, "{@JP}" + japanese + "/")
      .lyric(0, "{@LATIN}caf\xE9\r")
      .text(0, "{@JP}")
      .text(0, "/");
  track.endOfTrack();
  const auto file = write("song.kar", smf::file(1, 480, {track}));

  // Text only in tags: each tagged event is made UTF-8.
  mf1.FilePath(file);
  kelvaro::ShowLyrics(mf1, window);
  EXPECT_EQ(window.encoding.name, "UTF-8");
  EXPECT_EQ(window.text,
            headerLines(file, 1) + lyricLines({"ソフトのカラオケ", "caf\xC3\xA9", " ", ""}));

  // Read as Shift-JIS, the Japanese event stays as it is, with its trail
  // bytes, and é, which Shift-JIS lacks, becomes "?".
  window.chosenEncoding = kelvaro::ShiftJisEncoding();
  kelvaro::ShowLyrics(mf1, window);
  EXPECT_EQ(window.text, headerLines(file, 1) + lyricLines({japanese, "caf?", " ", ""}));
}

// The window is asked for the file's encoding once, at the first event
// outside ASCII or with a tag, before its line is added; never for a file
// whose text is ASCII.
TEST_F(LyricsTest, EncodingAskedAtTheFirstEventThatNeedsIt) {
  Track track;
  track.text(0, "one/").lyric(0, "caf\xE9\r").text(0, "{@LATIN}two/").endOfTrack();
  const auto file = write("song.kar", smf::file(1, 480, {track}));
  mf1.FilePath(file);
  kelvaro::ShowLyrics(mf1, window);
  EXPECT_EQ(window.textsWhenEncodingAsked,
            std::vector<std::string>{headerLines(file, 1) + lyricLines({"one"})});

  Track tagged;
  tagged.text(0, "one/").text(0, "{@JP}two/").endOfTrack();
  mf1.FilePath(write("tagged.kar", smf::file(1, 480, {tagged})));
  window.textsWhenEncodingAsked.clear();
  kelvaro::ShowLyrics(mf1, window);
  EXPECT_EQ(window.textsWhenEncodingAsked.size(), 1u);

  Track ascii;
  ascii.trackName("Caf\xE9").text(0, "one/").lyric(0, "two\r").endOfTrack();
  mf1.FilePath(write("ascii.kar", smf::file(1, 480, {ascii})));
  window.textsWhenEncodingAsked.clear();
  kelvaro::ShowLyrics(mf1, window);
  EXPECT_TRUE(window.textsWhenEncodingAsked.empty());
}

}  // namespace
