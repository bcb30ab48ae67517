// Standard input read as one file, and --json.
#include <gtest/gtest.h>

#include <string>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;

// The expected text is kTwoTrackReport with the eight characters at offset 13 replaced by "-". The
// report of standard input therefore differs from the report of songs/a.mid only in that span,
// where the file name stands.
TEST_F(KelvaroCollection, StandardInputIsOneFileNamedDash) {
  // Start's input is what the program reads for the argument "-". "-" is the only path given, so
  // it is read and reported like any named file.
  const Outcome r = run({"--report", "-"}, Start{.input = "songs/a.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kTwoTrackReport).replace(13, 8, "-"));

  // A named file and "-" in one run are each printed under a "==> name <==" header. Here the
  // one-track B.KAR comes through standard input, so its report names the file "-".
  const Outcome both = run({"--report", "songs/a.mid", "-"}, Start{.input = "songs/B.KAR"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("\n==> - <==\n\n File name: -\n No of tracks:  1\n"), std::string::npos)
      << both.out;

  // A stream that is not MIDI fails the run with status 1. rfind(..., 0) == 0 checks that the
  // error message begins with "-" as the file's name.
  const Outcome junk = run({"--lyrics", "-"}, Start{.input = "songs/not_midi.Midi"});
  EXPECT_EQ(junk.status, 1);
  EXPECT_EQ(junk.err.rfind("-: not a Standard MIDI File", 0), 0u) << junk.err;
}

TEST_F(KelvaroCollection, JsonHoldsTheReportsFactsAndTheErrors) {
  // "-r songs" walks the whole folder with two jobs, and every file gives one JSON line. The
  // status is 1 because two of the six files fail.
  const Outcome r = run({"--json", "--report", "-r", "songs", "--jobs", "2"});
  EXPECT_EQ(r.status, 1);
  const auto lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 6u) << r.out;
  std::vector<std::string> paths;
  for (const auto& line : lines) paths.push_back(line.at("path"));
  // The lines come in kTreeInOrder whatever the number of jobs, so each index below always points
  // to the same file.
  EXPECT_EQ(paths, kTreeInOrder);

  // lines[1] holds two tracks whose names both decode to "Café". One name is the single byte E9
  // and the other is UTF-8 C3 A9, and name_hex keeps the bytes apart.
  const nlohmann::json& a = lines[1];
  EXPECT_EQ(a.at("format"), 1);
  EXPECT_EQ(a.at("division"), 480);
  EXPECT_EQ(a.at("tracks"), nlohmann::json::parse(R"([
      {"number": 1, "messages": 3, "name": "Caf\u00e9", "name_hex": "43 61 66 E9"},
      {"number": 2, "messages": 4, "name": "Caf\u00e9", "name_hex": "43 61 66 C3 A9"}])"));
  EXPECT_EQ(a.at("sysex"), nlohmann::json::parse(R"([{"track": 2, "position": 2, "length": 11,
      "data": "F0 41 10 42 12 40 00 7F 00 41 F7", "name": "GS Reset",
      "manufacturer": "Roland Corporation", "checksum": "ok"}])"));
  // The error, new_file and lyrics keys appear only on failure, with --write-new-file or with
  // --lyrics; none applies to this file.
  EXPECT_FALSE(a.contains("error"));
  EXPECT_FALSE(a.contains("new_file"));
  EXPECT_FALSE(a.contains("lyrics"));

  // lines[2] fails inside track 2 with code 4. The offset is turned into text and searched for in
  // the message, so the number and the sentence must agree.
  const nlohmann::json& broken = lines[2];
  ASSERT_TRUE(broken.contains("error")) << broken;
  const nlohmann::json& error = broken.at("error");
  EXPECT_EQ(error.at("code"), 4);
  EXPECT_EQ(error.at("track"), 2);
  ASSERT_TRUE(error.at("byte_offset").is_number()) << error;
  const std::string offset = std::to_string(error.at("byte_offset").get<long long>());
  EXPECT_NE(error.at("message").get<std::string>().find("byte offset " + offset), std::string::npos)
      << error;
  EXPECT_EQ(broken.at("tracks").size(), 1u) << "the track read before the failure stays";

  // lines[3] fails before any track is read: code 2, with track and byte_offset present but null
  // rather than missing.
  const nlohmann::json& notMidi = lines[3].at("error");
  EXPECT_EQ(notMidi.at("code"), 2);
  EXPECT_TRUE(notMidi.at("track").is_null());
  EXPECT_TRUE(notMidi.at("byte_offset").is_null());

  // The summary is the last line of standard error and counts the four files read and the two that
  // failed.
  EXPECT_EQ(lastLine(r.err), "kelvaro: 6 files: 4 read, 0 written, 2 failed\n");
}

TEST_F(KelvaroCollection, JsonWithLyricsAndTheNewFile) {
  // Each copy takes the song's name with "1" added and the extension .mid, in the song's folder,
  // so B.KAR gives B1.mid.
  const Outcome r =
      run({"--json", "--report", "--lyrics", "--write-new-file", "songs/B.KAR", "songs/a.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // The JSON lines follow the order of the command line, so B.KAR comes before a.mid.
  EXPECT_EQ(lines[0].at("new_file"), "songs/B1.mid");
  EXPECT_EQ(lines[1].at("new_file"), "songs/a1.mid");
  EXPECT_TRUE(std::filesystem::exists(dir / "songs" / "a1.mid"));
  // Header lines, the blank line and the closing line have null times. The two lyric lines of
  // B.KAR both start at 0.0 seconds.
  EXPECT_EQ(lines[0].at("lyrics"), nlohmann::json::parse(R"({
      "caption": "Quavertide Lyric Display - songs/B.KAR",
      "lines": ["           File name: songs/B.KAR", "           No of tracks:  1",
                "           Track Format:  0 Time Format:  96", "",
                "          La la", "          caf\u00e9", "          "],
      "times": [null, null, null, null, 0.0, 0.0, null]})"));
  // With --write-new-file, the summary also counts copies already there and files already
  // converted.
  EXPECT_EQ(
      r.err,
      "kelvaro: 2 files: 2 read, 2 written, 0 already there, 0 already converted, 0 failed\n");
}

TEST_F(KelvaroCollection, JsonOfOneFileIsOneLineWithoutASummary) {
  // A run over a single file gives one JSON line and prints no summary, so standard error stays
  // empty.
  const Outcome r = run({"--lyrics", "--json", "-"}, Start{.input = "songs/a.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = jsonLines(r.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].at("path"), "-");
  EXPECT_FALSE(lines[0].contains("tracks")) << "--lyrics alone asks for no report";
  // A file without lyrics still gets a lyrics object, whose last line says that it has none.
  EXPECT_EQ(lines[0].at("lyrics").at("lines").back(), "          There are no lyrics in this file");
  EXPECT_EQ(r.err, "");
}

// Each SysEx is named, with its manufacturer and whether its checksum holds;
// what the table does not know is null, and the report's text is unchanged.
TEST_F(KelvaroCommandLine, JsonNamesEachSysEx) {
  // Seven SysEx messages, all at tick 0, in the order in which the expected table below lists
  // them.
  Track track;
  track
      .sysex(0, smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}))  // GM On
      .sysex(0, smf::bytes(
                    {0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x01, 0x10, 0xF7}))  // rhythm part
      .sysex(0, smf::bytes(
                    {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x04, 0x64, 0x00, 0xF7}))   // bad checksum
      .sysex(0, smf::bytes({0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x01, 0xF7}))  // XG reverb
      .sysex(0, smf::bytes({0x00, 0x21, 0x1D, 0x01, 0xF7}))  // three-byte ID
      .sysex(0, smf::bytes({0x45, 0x01, 0xF7}))              // unknown ID
      .sysex(0, smf::bytes({0xF7}))                          // F0 F7
      .endOfTrack();
  write("named.mid", smf::file(0, 96, {track}));
  const Outcome r = run({"--json", "--report", "named.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto sysex = nlohmann::json::parse(r.out).at("sysex");
  ASSERT_EQ(sysex.size(), 7u) << r.out;
  // name, manufacturer, checksum of each, in order
  const nlohmann::json expected = {
      {"GM System On (General MIDI Level 1 On)",
       "Universal Non-Real Time (MMA/AMEI standard messages)", nullptr},
      {"GS Use for Rhythm Part: channel 11 = drums", "Roland Corporation", "ok"},
      {"GS Master Volume 100", "Roland Corporation", "bad"},
      {"XG Reverb Type: Hall 2", "Yamaha Corporation", nullptr},
      {"Ableton", "Ableton", nullptr},
      {nullptr, nullptr, nullptr},
      {"Empty SysEx (F0 F7, no data)", nullptr, nullptr}};
  // Name, manufacturer and checksum are compared together as one three-element array, with the
  // index streamed into the failure message. A null means the table has no entry for that field.
  for (std::size_t i = 0; i < sysex.size(); ++i) {
    const nlohmann::json fields = {sysex[i].at("name"), sysex[i].at("manufacturer"),
                                   sysex[i].at("checksum")};
    EXPECT_EQ(fields, expected[i]) << i;
  }
  // The data field spells out every byte from F0 to F7 as two upper-case hex digits.
  EXPECT_EQ(sysex[1].at("data"), "F0 41 10 42 12 40 1A 15 01 10 F7");

  const Outcome report = run({"--report", "named.mid"});
  EXPECT_EQ(report.status, 0) << report.err;
  // The plain report prints the same bytes without leading zeros ("0", "4") and with no names, so
  // "GS" never appears in it.
  EXPECT_NE(report.out.find("     No  3 - Length:  11 - F0 41 10 42 12 40 0 4 64 0 F7\n"),
            std::string::npos)
      << report.out;
  EXPECT_EQ(report.out.find("GS"), std::string::npos) << "the report's text names nothing";
}

#ifndef _WIN32
// A name that is not UTF-8 can be found again from its bytes.
TEST_F(KelvaroCommandLine, JsonGivesTheBytesOfANameThatIsNotUtf8) {
  // The byte E9 on its own is not UTF-8, so path_hex gives the name's bytes: "caf", E9, then
  // ".mid".
  write("caf\xE9.mid", twoTrackSong());
  const Outcome r = run({"--json", "--report", "caf\xE9.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto object = nlohmann::json::parse(r.out);
  EXPECT_EQ(object.at("path_hex"), "63 61 66 E9 2E 6D 69 64");
  // The copy's name too.
  const auto copy =
      nlohmann::json::parse(run({"--json", "--report", "--write-new-file", "caf\xE9.mid"}).out);
  // The copy's name adds the byte 31, which is "1", before ".mid", and is also given in hex.
  EXPECT_EQ(copy.at("new_file_hex"), "63 61 66 E9 31 2E 6D 69 64");
  write("plain.mid", twoTrackSong());
  // A name that is valid UTF-8 carries no path_hex.
  EXPECT_FALSE(
      nlohmann::json::parse(run({"--json", "--report", "plain.mid"}).out).contains("path_hex"));
}
#endif

}  // namespace
