// Timed lyrics from the command line: --lrc and --elrc printed or saved
// beside each song, and each line's time in --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "kelvaro_command_line_fixture.h"
#include "version.h"

namespace {

using namespace program_test;

// This tag follows the information tags in every LRC. It is joined at compile time, which needs
// KELVARO_VERSION to be a string literal.
const std::string kMadeBy = "[re:Kelvaro " KELVARO_VERSION "]\n";

// A karaoke file: information lines, a paragraph and two lines, at 480
// ticks a quarter and 0.4 s a quarter from the tempo track.
smf::Bytes karaokeSong() {
  // At 400000 µs a quarter and 480 ticks a quarter, one tick is 1/1200 s. "\Hel" comes at tick 480
  // (0.40 s), "lo" at 720 (0.60 s) and "/World" at 960 (0.80 s). The track ends at tick 1440 (1.2
  // s), shown as length 00:01.
  Track tempo, words;
  tempo.trackName("Backing").tempo(0, 400000).endOfTrack();
  words.text(0, "@KMIDI KARAOKE FILE")
      .text(0, "@TSong")
      .text(0, "@TSinger")
      .text(480, "\\Hel")
      .text(240, "lo")
      .text(240, "/World")
      .endOfTrack(480);
  return smf::file(1, 480, {tempo, words});
}

// The two "@T" texts become ti and ar. The lines begin with the times of their first syllables,
// 0.40 and 0.80.
const std::string kKaraokeLrc =
    "[ti:Song]\n[ar:Singer]\n[length:00:01]\n" + kMadeBy + "[00:00.40]Hello\n[00:00.80]World\n";

// A track name and one note, but no text or lyric event, so there are no lyrics.
smf::Bytes songWithoutLyrics() {
  Track notes;
  notes.trackName("Piano").noteOn(0, 0, 60, 90).endOfTrack();
  return smf::file(0, 96, {notes});
}

TEST_F(KelvaroCommandLine, LrcAndEnhancedLrcPrinted) {
  write("song.kar", karaokeSong());
  const Outcome lrc = run({"--lrc", "song.kar"});
  EXPECT_EQ(lrc.status, 0) << lrc.err;
  EXPECT_EQ(lrc.out, kKaraokeLrc);
  EXPECT_EQ(lrc.err, "");

  // The "--elrc=FILE" form is accepted too. Enhanced LRC adds each syllable's own time in angle
  // brackets.
  const Outcome elrc = run({"--elrc=song.kar"});
  EXPECT_EQ(elrc.status, 0) << elrc.err;
  EXPECT_EQ(elrc.out, "[ti:Song]\n[ar:Singer]\n[length:00:01]\n" + kMadeBy +
                          "[00:00.40]<00:00.40>Hel<00:00.60>lo\n[00:00.80]<00:00.80>World\n");
  // Without --save, the LRC is printed only, and no file is written beside the song.
  EXPECT_FALSE(std::filesystem::exists(dir / "song.lrc"));
}

TEST_F(KelvaroCommandLine, LrcOfAFileWithoutLyricsSaysSo) {
  write("plain.mid", songWithoutLyrics());
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--lrc", "plain.mid"}, {"--elrc", "--save", "plain.mid"}}) {
    const Outcome r = run(arguments);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "plain.mid: there are no lyrics in this file, so nothing was written\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "plain.lrc"));
}

TEST_F(KelvaroCommandLine, LrcSavedBesideEachSongOfAFolderAndAgainChangesNothing) {
  std::filesystem::create_directories(dir / "songs");
  write("songs/a.kar", karaokeSong());
  write("songs/b.mid", songWithoutLyrics());
  write("songs/c.mid", brokenSong());

  // Each LRC is saved beside its song with the extension .lrc. b.mid fails for having no lyrics
  // and c.mid for its broken track 2, so only a.lrc is written.
  const Outcome first = run({"--lrc", "--save", "-r", "songs"});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, "");
  EXPECT_NE(first.err.find(below("songs", "b.mid") + ": there are no lyrics"), std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find(below("songs", "c.mid") + ": track 2"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("kelvaro: 3 files: 1 read, 1 written, 2 failed\n"), std::string::npos)
      << first.err;
  EXPECT_EQ(smf::readFile(dir / "songs" / "a.lrc"), kKaraokeLrc);
  EXPECT_FALSE(std::filesystem::exists(dir / "songs" / "b.lrc"));
  EXPECT_FALSE(std::filesystem::exists(dir / "songs" / "c.lrc"));

  // A second save of identical bytes leaves a.lrc untouched: the same modification time and still
  // four entries (three songs and one LRC).
  const auto written = std::filesystem::last_write_time(dir / "songs" / "a.lrc");
  const Outcome again = run({"--lrc", "--save", "songs/a.kar"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(std::filesystem::last_write_time(dir / "songs" / "a.lrc"), written);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "songs"), {}), 4);
}

TEST_F(KelvaroCommandLine, SavedLrcKeepsAStrangerWithItsNameUnlessOverwrite) {
  write("song.kar", karaokeSong());
  write("song.lrc", "[00:00.00]my own timing\n");

  // An existing LRC with other content is kept, and the run fails with status 1. Only --overwrite
  // replaces it.
  const Outcome kept = run({"--lrc", "--save", "song.kar"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err,
            "song.lrc: cannot write the LRC of song.kar: the file already exists and holds "
            "other bytes; it was left as it is (--overwrite replaces it)\n");
  EXPECT_EQ(smf::readFile(dir / "song.lrc"), "[00:00.00]my own timing\n");

  const Outcome replaced = run({"--lrc", "--save", "--overwrite", "song.kar"});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(smf::readFile(dir / "song.lrc"), kKaraokeLrc);
}

// A folder or a FIFO of the LRC's name is never replaced, and the run says
// that nothing was saved, with --overwrite too.
TEST_F(KelvaroCommandLine, SavedLrcLeavesAFolderOrFifoOfItsNameAndFails) {
  write("song.kar", karaokeSong());
  std::filesystem::create_directory(dir / "song.lrc");
  // Even with --overwrite, a folder with the LRC's name is left in place and the run fails.
  const Outcome folder = run({"--lrc", "--save", "--overwrite", "song.kar"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err,
            "song.lrc: cannot write the LRC of song.kar: a folder has that name; it was left as "
            "it is\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "song.lrc"));
#ifndef _WIN32
  std::filesystem::remove(dir / "song.lrc");
  // A FIFO takes the place of the folder and is refused in the same way, with its own message.
  ASSERT_EQ(mkfifo((dir / "song.lrc").c_str(), 0600), 0);
  const Outcome fifo = run({"--lrc", "--save", "--overwrite", "song.kar"});
  EXPECT_EQ(fifo.status, 1);
  EXPECT_NE(fifo.err.find("something other than a file"), std::string::npos) << fifo.err;
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "song.lrc"));
#endif
}

// song.kar and song.mid would both give song.lrc: the first of the run has
// it, at every --jobs, and a song named like an LRC is never replaced.
TEST_F(KelvaroCommandLine, SavedLrcNeverTakesAnotherSongsNameOrTheSongItself) {
  write("song.kar", karaokeSong());
  Track other;
  other.lyric(0, "other\r").endOfTrack();
  write("song.mid", smf::file(0, 96, {other}));
  // odd.lrc is a song whose own LRC name is odd.lrc, so saving its LRC would replace the song.
  write("odd.lrc", karaokeSong());

  for (const char* jobs : {"1", "4"}) {
    // Removing song.lrc first makes each round's check see only that round's write.
    std::filesystem::remove(dir / "song.lrc");
    const Outcome r =
        run({"--lrc", "--save", "--overwrite", "--jobs", jobs, "song.kar", "song.mid", "odd.lrc"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("song.lrc: cannot write the LRC of song.mid: song.kar, earlier in this "
                         "run, has an LRC of the same name; nothing was written\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("odd.lrc: cannot write the LRC of odd.lrc: that is the song itself"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(smf::readFile(dir / "song.lrc"), kKaraokeLrc);
    EXPECT_EQ(smf::readFile(dir / "odd.lrc"), karaokeSong());
  }
  // Run alone, with no earlier song to clash with, odd.lrc is still refused.
  const Outcome alone = run({"--lrc", "--save", "--overwrite", "odd.lrc"});
  EXPECT_EQ(alone.status, 1);
  EXPECT_NE(alone.err.find("that is the song itself"), std::string::npos) << alone.err;
  EXPECT_EQ(smf::readFile(dir / "odd.lrc"), karaokeSong());
}

TEST_F(KelvaroCommandLine, LrcOfSeveralFilesFollowsTheirNames) {
  write("a.kar", karaokeSong());
  write("b.kar", karaokeSong());
  const Outcome r = run({"--lrc", "a.kar", "b.kar"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Several files are printed under headers, with a blank line between LRCs, and the summary goes
  // to standard error.
  EXPECT_EQ(r.out, "==> a.kar <==\n" + kKaraokeLrc + "\n==> b.kar <==\n" + kKaraokeLrc);
  EXPECT_EQ(r.err, "kelvaro: 2 files: 2 read, 0 written, 0 failed\n");
}

// Each line of the window gets the time of its first syllable in seconds;
// the header lines and the closing empty line have none.
TEST_F(KelvaroCommandLine, JsonLyricsGiveEachLinesTime) {
  write("song.kar", karaokeSong());
  // The four header lines have null times. The lines at indices 4 to 6 start at 0.4 s, the line at
  // index 7 at 0.8 s, and the closing line is null. There is one time for each line.
  const Outcome r = run({"--json", "--lyrics", "song.kar"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto object = nlohmann::json::parse(r.out);
  const auto& lyrics = object.at("lyrics");
  const nlohmann::json expected =
      nlohmann::json::parse("[null, null, null, null, 0.4, 0.4, 0.4, 0.8, null]");
  EXPECT_EQ(lyrics.at("times"), expected);
  ASSERT_EQ(lyrics.at("lines").size(), lyrics.at("times").size());
  EXPECT_EQ(lyrics.at("lines")[6], "          Hello");

  write("plain.mid", songWithoutLyrics());
  // A file without lyrics gives its one message line with a single null time.
  const Outcome none = run({"--json", "--lyrics", "plain.mid"});
  const auto noLyrics = nlohmann::json::parse(none.out).at("lyrics");
  EXPECT_EQ(noLyrics.at("lines").size(), 1u);
  EXPECT_EQ(noLyrics.at("times"), nlohmann::json::parse("[null]"));
}

TEST_F(KelvaroCommandLine, HelpNamesTheLrcOptions) {
  const Outcome r = run({"--help"});
  // Each option, and the mention of JSON line times, must appear in the --help text.
  for (const char* option : {"--lrc PATH", "--elrc PATH", "--save ", "each line's time"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
