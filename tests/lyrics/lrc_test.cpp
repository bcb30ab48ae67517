// The LRC and enhanced LRC of small songs, byte for byte, with times worked
// out by hand from their ticks, tempos and time divisions.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lyrics/lrc_text.h"
#include "lyrics/lyrics_extraction.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/timed_lyrics.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "support/fake_lyrics_window.h"
#include "support/script_samples.h"
#include "support/smf_builder.h"
#include "text/text_encoding.h"
#include "version.h"

namespace kelvaro {
namespace {

using smf::Track;

const std::string kMadeBy = "[re:Kelvaro " KELVARO_VERSION "]\n";

struct LrcCase {
  const char* label;
  int format;
  int division;
  std::vector<Track> tracks;
  std::string lrc;
  std::string enhancedLrc;
  std::optional<TextEncoding> encoding = std::nullopt;
};

std::vector<LrcCase> lrcCases() {
  std::vector<LrcCase> cases;
  {
    // 480 ticks a quarter at 120 a minute: 240 ticks are 0.25 s.
    Track t;
    t.lyric(0, "Hel").lyric(240, "lo\r").lyric(240, "world\r").endOfTrack(480);
    cases.push_back({"LyricEventsAtTheDefaultTempo",
                     0,
                     480,
                     {t},
                     "[length:00:01]\n" + kMadeBy + "[00:00.00]Hello\n[00:00.50]world\n",
                     "[length:00:01]\n" + kMadeBy +
                         "[00:00.00]<00:00.00>Hel<00:00.25>lo\n[00:00.50]<00:00.50>world\n"});
  }
  {
    // 1 s a quarter, then 0.5 s from tick 96, then 2 s from tick 192.
    Track t;
    t.tempo(0, 1000000)
        .lyric(0, "One\r")
        .tempo(96, 500000)
        .lyric(0, "Two\r")
        .lyric(96, "Three\r")
        .tempo(0, 2000000)
        .lyric(48, "Four\r")
        .endOfTrack(96);
    cases.push_back({"TempoChanges",
                     0,
                     96,
                     {t},
                     "[length:00:05]\n" + kMadeBy +
                         "[00:00.00]One\n[00:01.00]Two\n[00:01.50]Three\n[00:02.50]Four\n",
                     "[length:00:05]\n" + kMadeBy +
                         "[00:00.00]<00:00.00>One\n[00:01.00]<00:01.00>Two\n"
                         "[00:01.50]<00:01.50>Three\n[00:02.50]<00:02.50>Four\n"});
  }
  {
    // The tempo track is the first; the lyrics are in the second.
    Track tempo, words;
    tempo.tempo(0, 400000).tempo(960, 1000000).endOfTrack();
    words.lyric(480, "a\r").lyric(960, "b\r").endOfTrack();
    cases.push_back(
        {"TempoInAnotherTrack",
         1,
         480,
         {tempo, words},
         "[length:00:02]\n" + kMadeBy + "[00:00.40]a\n[00:01.80]b\n",
         "[length:00:02]\n" + kMadeBy + "[00:00.40]<00:00.40>a\n[00:01.80]<00:01.80>b\n"});
  }
  {
    // -25 frames a second, 40 ticks a frame: 1000 ticks a second, whatever
    // the tempo says.
    Track t;
    t.tempo(0, 1000000).lyric(0, "x\r").lyric(1500, "y\r").lyric(1255, "z\r").endOfTrack();
    cases.push_back({"Smpte25",
                     0,
                     0xE728,
                     {t},
                     "[length:00:03]\n" + kMadeBy + "[00:00.00]x\n[00:01.50]y\n[00:02.76]z\n",
                     "[length:00:03]\n" + kMadeBy +
                         "[00:00.00]<00:00.00>x\n[00:01.50]<00:01.50>y\n[00:02.76]<00:02.76>z\n"});
  }
  {
    // 29.97 frames a second, 100 ticks a frame: 9000 ticks are 3.003 s,
    // 30000 are 10.01 s.
    Track t;
    t.lyric(9000, "drop\r").lyric(21000, "frame\r").endOfTrack();
    cases.push_back(
        {"Smpte2997",
         0,
         0xE364,
         {t},
         "[length:00:10]\n" + kMadeBy + "[00:03.00]drop\n[00:10.01]frame\n",
         "[length:00:10]\n" + kMadeBy + "[00:03.00]<00:03.00>drop\n[00:10.01]<00:10.01>frame\n"});
  }
  {
    // A karaoke file: information lines, then "\" paragraphs and "/" lines.
    Track tempo, words;
    tempo.trackName("Song Track").endOfTrack();
    words.text(0, "@KMIDI KARAOKE FILE")
        .text(0, "@LENGL")
        .text(0, "@TMy Song")
        .text(0, "@TSome Singer")
        .text(480, "\\Hel")
        .text(240, "lo")
        .text(240, "/World")
        .text(480, "\\Next")
        .endOfTrack(480);
    cases.push_back({"KaraokeTextEvents",
                     1,
                     480,
                     {tempo, words},
                     "[ti:My Song]\n[ar:Some Singer]\n[la:ENGL]\n[length:00:02]\n" + kMadeBy +
                         "[00:00.50]Hello\n[00:01.00]World\n[00:01.50]\n[00:01.50]Next\n",
                     "[ti:My Song]\n[ar:Some Singer]\n[la:ENGL]\n[length:00:02]\n" + kMadeBy +
                         "[00:00.50]<00:00.50>Hel<00:00.75>lo\n[00:01.00]<00:01.00>World\n"
                         "[00:01.50]\n[00:01.50]<00:01.50>Next\n"});
  }
  {
    // The song twice, in a file not marked as karaoke: the lyric events hold
    // more syllables, and they alone make the lines.
    Track words, lyrics;
    words.trackName("Words").text(0, "Hello/").text(480, "world/").endOfTrack();
    lyrics.lyric(0, "Hel").lyric(240, "lo\r").lyric(240, "wor").lyric(120, "ld\r").endOfTrack();
    cases.push_back(
        {"BothKindsTakeTheOneWithMoreSyllables",
         1,
         480,
         {words, lyrics},
         "[ti:Words]\n[length:00:01]\n" + kMadeBy + "[00:00.00]Hello\n[00:00.50]world\n",
         "[ti:Words]\n[length:00:01]\n" + kMadeBy +
             "[00:00.00]<00:00.00>Hel<00:00.25>lo\n"
             "[00:00.50]<00:00.50>wor<00:00.63>ld\n"});
  }
  {
    // Marked as a karaoke file: its text events make the lines, though the
    // lyric events hold more syllables.
    Track words, lyrics;
    words.text(0, "@KMIDI KARAOKE FILE").text(0, "Hello/").text(480, "world/").endOfTrack();
    lyrics.lyric(0, "Hel").lyric(240, "lo\r").lyric(240, "wor").lyric(120, "ld\r").endOfTrack();
    cases.push_back(
        {"BothKindsInAKaraokeFileTakeTheTextEvents",
         1,
         480,
         {words, lyrics},
         "[length:00:01]\n" + kMadeBy + "[00:00.00]Hello\n[00:00.50]world\n",
         "[length:00:01]\n" + kMadeBy + "[00:00.00]<00:00.00>Hello\n[00:00.50]<00:00.50>world\n"});
  }
  {
    // LF after a line's CR is a paragraph's empty line, at its event's time.
    Track t;
    t.lyric(0, "One").lyric(480, "\r\n").lyric(480, "Two\r").endOfTrack();
    cases.push_back({"ParagraphBreaksInLyricEvents",
                     0,
                     480,
                     {t},
                     "[length:00:01]\n" + kMadeBy + "[00:00.00]One\n[00:00.50]\n[00:01.00]Two\n",
                     "[length:00:01]\n" + kMadeBy +
                         "[00:00.00]<00:00.00>One\n[00:00.50]\n[00:01.00]<00:01.00>Two\n"});
  }
  {
    // 50 s are 100 quarters (48000 ticks); the line's second word comes 20 s
    // later, past the minute.
    Track t;
    t.lyric(48000, "Long ").lyric(19200, "line\r").lyric(60000, "x\r").endOfTrack();
    cases.push_back({"LineLongerThanAMinute",
                     0,
                     480,
                     {t},
                     "[length:02:13]\n" + kMadeBy + "[00:50.00]Long line\n[02:12.50]x\n",
                     "[length:02:13]\n" + kMadeBy +
                         "[00:50.00]<00:50.00>Long <01:10.00>line\n[02:12.50]<02:12.50>x\n"});
  }
  {
    // Shift-JIS: "sakura" in two syllables, and in a text event ソ (83 5C),
    // whose second byte is "\" and breaks nothing.
    Track t;
    t.text(0, "@T\x82\xb3\x82\xad\x82\xe7")
        .text(0, "\x82\xb3\x82\xad")
        .text(480, "\x82\xe7/")
        .text(480, "\x83\x5c/")
        .endOfTrack();
    cases.push_back({"ShiftJis",
                     0,
                     480,
                     {t},
                     "[ti:さくら]\n[length:00:01]\n" + kMadeBy + "[00:00.00]さくら\n[00:01.00]ソ\n",
                     "[ti:さくら]\n[length:00:01]\n" + kMadeBy +
                         "[00:00.00]<00:00.00>さく<00:00.50>ら\n[00:01.00]<00:01.00>ソ\n",
                     ShiftJisEncoding()});
  }
  return cases;
}

class LrcOfSongs : public ::testing::TestWithParam<LrcCase> {
 protected:
  SongSource song() {
    const LrcCase& c = GetParam();
    const std::filesystem::path path = dir.path() / "song.kar";
    smf::writeFile(path, smf::file(c.format, c.division, c.tracks));
    return {path, c.encoding, std::nullopt};
  }
  smf::TempDir dir;
};

TEST_P(LrcOfSongs, LrcTextByteForByte) {
  EXPECT_EQ(LyricsFileText(song(), LyricsFileForm::Lrc), GetParam().lrc);
}

TEST_P(LrcOfSongs, EnhancedLrcTextByteForByte) {
  EXPECT_EQ(LyricsFileText(song(), LyricsFileForm::EnhancedLrc), GetParam().enhancedLrc);
}

INSTANTIATE_TEST_SUITE_P(Table, LrcOfSongs, ::testing::ValuesIn(lrcCases()),
                         [](const auto& param) { return std::string(param.param.label); });

class LyricsFiles : public ::testing::Test {
 protected:
  std::filesystem::path write(const smf::Bytes& bytes) {
    const std::filesystem::path path = dir.path() / "song.mid";
    smf::writeFile(path, bytes);
    return path;
  }
  smf::TempDir dir;
};

TEST_F(LyricsFiles, NoLyricsSaysSoAndWritesNothing) {
  Track t;
  t.trackName("Piano").text(0, "@KMIDI KARAOKE FILE").endOfTrack();
  const auto song = write(smf::file(0, 480, {t}));
  for (const auto form :
       {LyricsFileForm::Lrc, LyricsFileForm::EnhancedLrc, LyricsFileForm::PlainText}) {
    try {
      SaveLyricsFile({song, std::nullopt, std::nullopt}, form, LrcFileName(song),
                     ExistingFile::Keep);
      ADD_FAILURE() << "no failure";
    } catch (const NoLyricsError& e) {
      EXPECT_NE(std::string(e.what()).find("song.mid: there are no lyrics"), std::string::npos)
          << e.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(LrcFileName(song)));
}

TEST_F(LyricsFiles, DamagedFileLeavesNoFileBehind) {
  Track t;
  t.lyric(0, "Hello\r").verbatim(smf::bytes({0x00, 0x00}));  // a data byte with no status
  const auto song = write(smf::file(0, 480, {t}));
  EXPECT_THROW(SaveLyricsFile({song, std::nullopt, std::nullopt}, LyricsFileForm::Lrc,
                              LrcFileName(song), ExistingFile::Keep),
               MidiFileError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(LyricsFiles, DivisionWithoutTimeIsACleanFailure) {
  Track t;
  t.lyric(0, "Hello\r").endOfTrack();
  const auto song = write(smf::file(0, 0, {t}));
  try {
    LyricsFileText({song, std::nullopt, std::nullopt}, LyricsFileForm::Lrc);
    ADD_FAILURE() << "no failure";
  } catch (const LyricsError& e) {
    EXPECT_NE(std::string(e.what()).find("song.mid: the lyrics have no times: the time division 0"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(LyricsFiles, SavedAsEachFormWithTheWindowsText) {
  Track t;
  t.lyric(0, "Hel").lyric(240, "lo\r").lyric(240, "world\r").endOfTrack(480);
  const auto song = write(smf::file(0, 480, {t}));
  const SongSource source{song, std::nullopt, std::nullopt};
  SaveLyricsFile(source, LyricsFileForm::PlainText, dir.path() / "song.txt", ExistingFile::Keep);
  EXPECT_EQ(smf::readFile(dir.path() / "song.txt"),
            "           File name: " + PathUtf8(song) +
                "\n           No of tracks:  1\n           Track Format:  0 Time Format:  480\n"
                "\n          Hello\n          world\n          \n");
  SaveLyricsFile(source, LyricsFileForm::EnhancedLrc, LrcFileName(song), ExistingFile::Keep);
  EXPECT_EQ(smf::readFile(dir.path() / "song.lrc"),
            LyricsFileText(source, LyricsFileForm::EnhancedLrc));
  // A file the window's user did not agree to replace is kept.
  EXPECT_THROW(SaveLyricsFile(source, LyricsFileForm::Lrc, LrcFileName(song), ExistingFile::Keep),
               MidiFileError);
  EXPECT_EQ(smf::readFile(dir.path() / "song.lrc"),
            LyricsFileText(source, LyricsFileForm::EnhancedLrc));
  SaveLyricsFile(source, LyricsFileForm::Lrc, LrcFileName(song), ExistingFile::Replace);
  EXPECT_EQ(smf::readFile(dir.path() / "song.lrc"), LyricsFileText(source, LyricsFileForm::Lrc));
  // Never over the song, though the user agreed to replace the file chosen.
  const smf::Bytes songBytes = smf::readFile(song);
  EXPECT_THROW(SaveLyricsFile(source, LyricsFileForm::PlainText, song, ExistingFile::Replace),
               LyricsError);
  EXPECT_EQ(smf::readFile(song), songBytes);
}

// Karaoke text in each script's own code page, its encoding guessed from the
// file's text as the windows guess it: the LRC is UTF-8, the title from the
// track name read the same way.
class LrcOfScripts : public ::testing::TestWithParam<smf::ScriptSample> {};

TEST_P(LrcOfScripts, ReadInTheGuessedEncodingIntoUtf8) {
  const smf::ScriptSample& sample = GetParam();
  Track t;
  t.trackName(sample.bytes(sample.trackName))
      .text(0, "@KMIDI KARAOKE FILE")
      .text(480, "\\" + sample.bytes(sample.lines[0]))
      .text(240, "/" + sample.bytes(sample.lines[1]))
      .endOfTrack(480);
  smf::TempDir dir;
  const std::filesystem::path song = dir.path() / "song.kar";
  smf::writeFile(song, smf::file(0, 480, {t}));
  EXPECT_EQ(LyricsFileText({song, std::nullopt, std::nullopt}, LyricsFileForm::Lrc),
            std::string("[ti:") + sample.trackName + "]\n[length:00:01]\n" + kMadeBy +
                "[00:00.50]" + sample.lines[0] + "\n[00:00.75]" + sample.lines[1] + "\n");
}

INSTANTIATE_TEST_SUITE_P(Scripts, LrcOfScripts, ::testing::ValuesIn(smf::ScriptSamples()),
                         [](const auto& param) { return std::string(param.param.script); });

// The window's own extraction, timed: each lyric line it is given is
// announced first, with its time and its syllables' places in its bytes; both
// kinds of event, in the window's order. Untimed, nothing is announced.
struct TimingWindow : FakeLyricsWindow {
  struct Announced {
    std::string bytes;
    std::int64_t micros;
    std::vector<std::pair<std::size_t, std::int64_t>> syllables;
    std::size_t textBefore;  // the text's length when it was announced
    int track;
    std::uint64_t tick;
  };
  std::vector<Announced> announced;
  void timedLine(const TimedLyricLine& line) override {
    Announced a{std::string(line.bytes), line.micros, {}, text.size(), line.track, line.tick};
    for (const SyllableStart& s : line.syllables) a.syllables.emplace_back(s.offset, s.micros);
    announced.push_back(a);
  }
};

TEST(TimedExtraction, AnnouncesEachLineTheWindowIsGivenWithItsTimes) {
  Track t;
  t.lyric(0, "Hel").lyric(240, "lo\r\n").text(240, "\\Next/").lyric(480, "x").endOfTrack();
  smf::TempDir dir;
  const std::filesystem::path song = dir.path() / "song.kar";
  smf::writeFile(song, smf::file(0, 480, {t}));
  MidiFileComponent mf1;
  mf1.FilePath(song);
  TimingWindow window;
  const SongFacts facts = ShowTimedLyrics(mf1, window, LyricSource::Both);
  EXPECT_EQ(facts.lyricSyllables, 3u);
  EXPECT_EQ(facts.textSyllables, 1u);
  EXPECT_EQ(facts.endMicros, 1'000'000);
  using Syllables = std::vector<std::pair<std::size_t, std::int64_t>>;
  ASSERT_EQ(window.announced.size(), 6u);
  // "Hello" at CR; the LF's empty line; "\" adds the empty pending line and
  // asks for a paragraph's; "Next" after it; "x" at the end.
  EXPECT_EQ(window.announced[0].bytes, "Hello");
  EXPECT_EQ(window.announced[0].micros, 0);
  EXPECT_EQ(window.announced[0].syllables, (Syllables{{0, 0}, {3, 250'000}}));
  EXPECT_EQ(window.announced[1].bytes, "");
  EXPECT_EQ(window.announced[1].micros, 250'000);
  EXPECT_EQ(window.announced[2].micros, 500'000);
  EXPECT_EQ(window.announced[3].micros, 500'000);
  EXPECT_EQ(window.announced[4].bytes, "Next");
  EXPECT_EQ(window.announced[4].syllables, (Syllables{{0, 500'000}}));
  EXPECT_EQ(window.announced[5].bytes, "x");
  EXPECT_EQ(window.announced[5].micros, 1'000'000);
  // Each announced just before the window is given it.
  for (const auto& a : window.announced) {
    EXPECT_EQ(window.text.substr(a.textBefore, 12 + a.bytes.size()), "\r\n          " + a.bytes);
  }

  TimingWindow untimed;
  mf1.FilePath(song);
  ShowLyrics(mf1, untimed);
  EXPECT_TRUE(untimed.announced.empty());
  EXPECT_EQ(untimed.text, window.text);
}

// In one walk, for a window that streams its lines: each line announced by
// its track and tick, the tempo events gathered as met, even from a track
// after the lyrics, and placed in time at the end.
TEST(TimedExtraction, WithTicksGathersTheTempoToPlaceTheLinesAfterTheWalk) {
  Track words, tempo;
  words.lyric(480, "a\r").lyric(480, "b\r").endOfTrack();
  tempo.tempo(0, 1000000).tempo(480, 250000).endOfTrack();
  smf::TempDir dir;
  const std::filesystem::path song = dir.path() / "song.mid";
  smf::writeFile(song, smf::file(1, 480, {words, tempo}));
  MidiFileComponent mf1;
  mf1.FilePath(song);
  TimingWindow window;
  LyricTicks ticks;
  ShowLyricsWithTicks(mf1, window, ticks);
  ASSERT_EQ(window.announced.size(), 2u);
  EXPECT_EQ(window.announced[0].micros, 0);
  EXPECT_EQ(window.announced[0].track, 1);
  EXPECT_EQ(window.announced[0].tick, 480u);
  EXPECT_EQ(window.announced[1].tick, 960u);
  EXPECT_EQ(ticks.format, 1);
  EXPECT_EQ(ticks.division, 480);
  EXPECT_EQ(ticks.tempoChanges.size(), 2u);
  const TempoMap map = ticks.tempoMap();
  // 480 ticks at 1 s, then 480 at 0.25 s.
  EXPECT_EQ(map.micros(1, 480), 1'000'000);
  EXPECT_EQ(map.micros(1, 960), 1'250'000);
}

TEST(LrcTime, RoundsToTheNearestHundredthAndCarries) {
  EXPECT_EQ(LrcTime(0), "00:00.00");
  EXPECT_EQ(LrcTime(124'999), "00:00.12");
  EXPECT_EQ(LrcTime(125'000), "00:00.13");
  EXPECT_EQ(LrcTime(59'995'000), "01:00.00");
  EXPECT_EQ(LrcTime(6'000'000'000), "100:00.00");
}

TEST(LrcFileName, TakesTheSongsPlaceWithLrc) {
  EXPECT_EQ(LrcFileName("songs/a.kar"), std::filesystem::path("songs/a.lrc"));
  EXPECT_EQ(LrcFileName("songs/b.MID"), std::filesystem::path("songs/b.lrc"));
  EXPECT_EQ(LrcFileName("c"), std::filesystem::path("c.lrc"));
}

}  // namespace
}  // namespace kelvaro
