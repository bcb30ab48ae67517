// Text in every script: the guess, the encoding chosen by name, many
// scripts read at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvaro_command_line_fixture.h"
#include "support/encoding_causes.h"
#include "support/script_samples.h"

namespace {

using namespace program_test;

smf::Bytes scriptSong(const smf::ScriptSample& s) {
  Track track;
  track.trackName(s.bytes(s.trackName)).noteOn(0, 0, 60, 90);
  for (const char* line : s.lines) track.text(96, s.bytes(line) + "/");
  return smf::file(1, 480, {track.endOfTrack()});
}

class KelvaroScripts : public KelvaroCommandLine,
                       public ::testing::WithParamInterface<smf::ScriptSample> {};

// Each file's text comes out in its own script with no option.
TEST_P(KelvaroScripts, ReportAndLyricsInTheirOwnScript) {
  const smf::ScriptSample& s = GetParam();
  write("song.kar", scriptSong(s));

  const Outcome report = run({"--report", "song.kar"});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("   1 Messages:      5 Name: " + std::string(s.trackName) + "\n"),
            std::string::npos)
      << report.out;

  const Outcome lyrics = run({"--lyrics", "song.kar"});
  EXPECT_EQ(lyrics.status, 0) << lyrics.err;
  for (const char* line : s.lines) {
    EXPECT_NE(lyrics.out.find("\n          " + std::string(line) + "\n"), std::string::npos)
        << lyrics.out;
  }

  // A run over several files and --json read each file's text the same way.
  const Outcome twice = run({"--lyrics", "song.kar", "song.kar"});
  EXPECT_EQ(twice.status, 0) << twice.err;
  EXPECT_EQ(twice.out, "==> song.kar <==\n" + lyrics.out + "\n==> song.kar <==\n" + lyrics.out);

  const Outcome json = run({"--json", "--report", "--lyrics", "song.kar"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto object = nlohmann::json::parse(json.out);
  EXPECT_EQ(object["tracks"][0]["name"], s.trackName);
  const auto& jsonLines = object["lyrics"]["lines"];
  for (const char* line : s.lines) {
    EXPECT_NE(std::find(jsonLines.begin(), jsonLines.end(), "          " + std::string(line)),
              jsonLines.end())
        << json.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, KelvaroScripts, ::testing::ValuesIn(smf::ScriptSamples()),
                         [](const auto& param) { return std::string(param.param.script); });

class KelvaroEncodingCauses : public KelvaroCommandLine,
                              public ::testing::WithParamInterface<smf::EncodingCause> {};

// Each way an automatic encoding once went wrong comes out right with no
// option, and no NUL of UTF-16 text reaches the output.
TEST_P(KelvaroEncodingCauses, AutomaticShowsTheTextItWasWrittenIn) {
  const smf::EncodingCause& c = GetParam();
  write("song.kar", c.file);

  const Outcome report = run({"--report", "song.kar"});
  EXPECT_EQ(report.status, 0) << report.err;
  for (const std::string& name : c.trackNames) {
    EXPECT_NE(report.out.find(" Name: " + name + "\n"), std::string::npos) << report.out;
  }
  const Outcome lyrics = run({"--lyrics", "song.kar"});
  EXPECT_EQ(lyrics.status, 0) << lyrics.err;
  for (const std::string& line : c.lyricLines) {
    EXPECT_NE(lyrics.out.find("\n          " + line + "\n"), std::string::npos) << lyrics.out;
  }
  EXPECT_EQ(report.out.find('\0'), std::string::npos);
  EXPECT_EQ(lyrics.out.find('\0'), std::string::npos);

  // --json reads the text the same way.
  const Outcome json = run({"--json", "--report", "--lyrics", "song.kar"});
  ASSERT_EQ(json.status, 0) << json.err;
  const auto object = nlohmann::json::parse(json.out);
  if (!c.trackNames.empty()) {
    EXPECT_EQ(object["tracks"][0]["name"], c.trackNames.front());
  }
  const auto& jsonLines = object["lyrics"]["lines"];
  for (const std::string& line : c.lyricLines) {
    EXPECT_NE(std::find(jsonLines.begin(), jsonLines.end(), "          " + line), jsonLines.end())
        << json.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, KelvaroEncodingCauses, ::testing::ValuesIn(smf::EncodingCauses()),
                         [](const auto& param) { return std::string(param.param.cause); });

// UTF-16 chosen by name reads events without a byte-order mark in that byte
// order; a mark still decides, and ASCII events stay as they are.
TEST_F(KelvaroCommandLine, Utf16ChosenByName) {
  Track track;
  track.trackName(smf::utf16("Tiếng Việt", false, false))
      .text(0, "@KMIDI KARAOKE FILE")
      .lyric(0, smf::utf16("một/hai\r", false, false))
      .lyric(0, smf::utf16("ba\r", true, true))
      .endOfTrack();
  write("song.kar", smf::file(1, 480, {track}));
  struct Case {
    const char* encoding;
    const char* name;
  };
  for (const Case& c : {Case{"UTF-16LE", "Tiếng Việt"}, Case{"utf-16le", "Tiếng Việt"}}) {
    const Outcome report = run({"--report", "--encoding", c.encoding, "song.kar"});
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find(std::string(" Name: ") + c.name + "\n"), std::string::npos)
        << report.out;
    const Outcome lyrics = run({"--lyrics", "--encoding=" + std::string(c.encoding), "song.kar"});
    EXPECT_NE(lyrics.out.find("\n          một/hai\n          ba\n"), std::string::npos)
        << lyrics.out;
    EXPECT_EQ(lyrics.out.find('\0'), std::string::npos);
  }
  // Big-endian read as such swaps every unit: no NUL, other characters.
  const Outcome bigEndian = run({"--report", "--encoding", "UTF-16BE", "song.kar"});
  EXPECT_EQ(bigEndian.status, 0) << bigEndian.err;
  EXPECT_EQ(bigEndian.out.find('\0'), std::string::npos);
  EXPECT_EQ(run({"--report", "--encoding", "UTF-16", "song.kar"}).status, 0);
}

// Files in many scripts read at once, each on its own thread: each reads as
// it does alone (the encodings are looked up from several threads at once).
TEST_F(KelvaroCommandLine, ManyScriptsAtOnceReadEachAsAlone) {
  std::vector<std::string> arguments = {"--lyrics", "--jobs", "8"};
  std::string expected;
  for (const smf::ScriptSample& s : smf::ScriptSamples()) {
    const std::string name = std::string(s.script) + ".kar";
    write(name, scriptSong(s));
    arguments.push_back(name);
    expected +=
        (expected.empty() ? "==> " : "\n==> ") + name + " <==\n" + run({"--lyrics", name}).out;
  }
  const Outcome r = run(arguments);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
}

// --encoding overrides the guess: the Japanese name read as Windows-1252
// shows as it did before the guess, and read as Shift-JIS again as it is.
TEST_F(KelvaroCommandLine, EncodingOverridesTheGuess) {
  const smf::ScriptSample& japanese = smf::ScriptSamples().front();
  write("song.kar", scriptSong(japanese));

  const Outcome western = run({"--report", "--encoding", "cp1252", "song.kar"});
  EXPECT_EQ(western.status, 0) << western.err;
  EXPECT_NE(
      western.out.find("Name: \xC6\x92J\xC6\x92\xE2\x80\x9C\xC6\x92g\xC6\x92\xC5\xA0\xC2\x81["),
      std::string::npos)
      << western.out;

  const Outcome byName = run({"--lyrics", "--encoding", "shift_jis", "song.kar"});
  EXPECT_NE(byName.out.find(japanese.lines[0]), std::string::npos) << byName.out;

  const Outcome automatic = run({"--lyrics", "--encoding", "auto", "song.kar"});
  EXPECT_EQ(automatic.out, byName.out);
}

// --json names the encoding the text was read in, and whether it was
// guessed or chosen; a file whose text was never read names none.
TEST_F(KelvaroCommandLine, JsonNamesTheEncodingAndHowItWasDecided) {
  const smf::ScriptSample& japanese = smf::ScriptSamples().front();
  write("song.kar", scriptSong(japanese));
  write("plain.mid", smf::file(1, 480, {Track().trackName("Piano").endOfTrack()}));
  write("broken.mid", "MThd");
  struct Case {
    std::vector<std::string> arguments;
    const char* encoding;
    bool guessed;
  };
  const Case cases[] = {
      {{"--json", "--report", "song.kar"}, "CP932", true},
      {{"--json", "--lyrics", "song.kar"}, "CP932", true},
      {{"--json", "--report", "--encoding", "windows-1252", "song.kar"}, "CP1252", false},
      {{"--json", "--lyrics", "--encoding=shift_jis", "song.kar"}, "CP932", false},
      {{"--json", "--report", "plain.mid"}, "UTF-8", true},
      {{"--json", "--lyrics", "plain.mid"}, "UTF-8", true},
      {{"--json", "--lyrics", "--encoding", "cp1251", "plain.mid"}, "CP1251", false},
  };
  for (const Case& c : cases) {
    const Outcome json = run(c.arguments);
    ASSERT_EQ(json.status, 0) << json.err;
    const auto object = nlohmann::json::parse(json.out);
    EXPECT_EQ(object["encoding"], c.encoding) << json.out;
    EXPECT_EQ(object["encoding_guessed"], c.guessed) << json.out;
  }
  const Outcome broken = run({"--json", "--report", "broken.mid"});
  const auto object = nlohmann::json::parse(broken.out);
  EXPECT_TRUE(object.contains("error")) << broken.out;
  EXPECT_FALSE(object.contains("encoding")) << broken.out;
}

// The program's own lines are told apart from the file's text, not
// recognised by how they begin: a lyric line that begins like the line naming
// the file reads in the file's encoding, and a name in UTF-8 reads right in
// the report and the lyrics of a Shift-JIS file.
TEST_F(KelvaroCommandLine, OwnLinesAndTheFilesTextEachReadInTheirEncoding) {
  const smf::ScriptSample& japanese = smf::ScriptSamples().front();
  Track track;
  track.trackName(japanese.bytes(japanese.trackName)).noteOn(0, 0, 60, 90);
  track.text(96, japanese.bytes(japanese.lines[0]) + "/");
  track.text(96, "File name: " + japanese.bytes(japanese.lines[1]) + "/");
  const std::string name = "caf\xC3\xA9.kar";
  write(name, smf::file(1, 480, {track.endOfTrack()}));

  const Outcome lyrics = run({"--lyrics", name});
  EXPECT_EQ(lyrics.status, 0) << lyrics.err;
  EXPECT_NE(lyrics.out.find("\n           File name: " + name + "\n"), std::string::npos)
      << lyrics.out;
  EXPECT_NE(lyrics.out.find("\n          File name: " + std::string(japanese.lines[1]) + "\n"),
            std::string::npos)
      << lyrics.out;

  const Outcome report = run({"--report", name});
  EXPECT_EQ(report.status, 0) << report.err;
  EXPECT_NE(report.out.find("\n File name: " + name + "\n"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find(std::string(" Name: ") + japanese.trackName + "\n"), std::string::npos)
      << report.out;
}

}  // namespace
