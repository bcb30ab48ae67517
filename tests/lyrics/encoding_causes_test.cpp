// The files of each way an automatic encoding once went wrong, through the
// scan and the extraction into fake windows, read with the encoding the
// windows were given.
#include "support/encoding_causes.h"

#include <gtest/gtest.h>

#include <string>

#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "report/sysex_scan.h"
#include "support/fake_lyrics_window.h"
#include "support/fake_report_window.h"
#include "text/display_text.h"

namespace {

// Each parameter is one encoding cause; the temp dir and mf1 are fresh for every case and shared
// by its scan and lyrics steps.
class EncodingCauseWindows : public ::testing::TestWithParam<smf::EncodingCause> {
 protected:
  smf::TempDir dir;
  kelvaro::MidiFileComponent mf1;
};

TEST_P(EncodingCauseWindows, AutomaticShowsTheTextItWasWrittenIn) {
  const smf::EncodingCause& c = GetParam();
  const auto file = dir / "song.kar";
  smf::writeFile(file, c.file);

  FakeReportWindow report;
  kelvaro::ScanFile(file, mf1, report);
  // Decoded with the encoding the fake report window was given, so the check is on the text a user
  // would see.
  const std::string reportShown =
      kelvaro::DisplayText(report.text, kelvaro::TextDecoder(report.encoding));
  for (const std::string& name : c.trackNames) {
    // Each track name must be bounded by " Name: " and a newline, so a match inside a longer name
    // fails.
    EXPECT_NE(reportShown.find(" Name: " + name + "\n"), std::string::npos) << reportShown;
  }

  FakeLyricsWindow lyrics;
  // The lyrics step reads through mf1, so its path is set before ShowLyrics.
  mf1.FilePath(file);
  kelvaro::ShowLyrics(mf1, lyrics);
  const std::string lyricsShown =
      kelvaro::DisplayText(lyrics.text, kelvaro::TextDecoder(lyrics.encoding));
  for (const std::string& line : c.lyricLines) {
    // Each lyric line must stand alone after the ten-space indent.
    EXPECT_NE(lyricsShown.find("\n          " + line + "\n"), std::string::npos) << lyricsShown;
  }
  EXPECT_EQ(reportShown.find('\0'), std::string::npos);
  EXPECT_EQ(lyricsShown.find('\0'), std::string::npos);
}

// Each cause's label becomes the test name, so it must be a valid, unique gtest name.
INSTANTIATE_TEST_SUITE_P(Causes, EncodingCauseWindows, ::testing::ValuesIn(smf::EncodingCauses()),
                         [](const auto& param) { return std::string(param.param.cause); });

}  // namespace
