// The General MIDI check from the command line: the verdict and findings of
// one file and of many, the copy's check with --write-new-file, and the
// check object of --json.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kelvaro_command_line_fixture.h"

namespace {

using namespace program_test;

// A GS song: a GS Reset, channel 11 made a drum part, and its drums.
smf::Bytes gsSong() {
  Track setup, drums;
  setup.trackName("Setup")
      .sysex(0, kGsReset)
      .sysex(0, smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7}))
      .endOfTrack();
  drums.noteOn(480, 10, 36, 100).noteOn(0, 10, 38, 100).endOfTrack(480);
  return smf::file(1, 480, {setup, drums});
}

const std::string kGsCheck =
    "Needs its original device (made for GS)\n"
    "error A5, track 2, message 1, 00:00.50, 2 times: channel 11 is a drum part (by GS Use for "
    "Rhythm Part): a GM device plays its notes as Acoustic Grand Piano\n"
    "info A1, track 1, message 2, 00:00.00: the file sets up the device with GS Reset (made for "
    "GS)\n"
    "info A2, track 1, message 2, 00:00.00: the file starts with GS Reset, not GM System On: a "
    "GM device ignores it (\"Write new file?\" puts GM System On in its place)\n";

TEST_F(KelvaroCommandLine, CheckPrintsTheVerdictAndTheFindings) {
  write("song.mid", gsSong());
  const Outcome r = run({"--check", "song.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kGsCheck);
  EXPECT_EQ(r.err, "");
}

// The copy replaces the GS Reset: that goes; the drums on channel 11 stay.
// A second run finds the copy already there and says the same.
TEST_F(KelvaroCommandLine, CheckWithTheCopySaysWhatItsGmOnFixed) {
  write("song.mid", gsSong());
  const std::string copySection =
      "\nThe copy song1.mid, with GM System On first: Needs its original device (made for GS)\n"
      "What the GM System On fixed:\n"
      "  info A1, track 1, message 2, 00:00.00: the file sets up the device with GS Reset (made "
      "for GS)\n"
      "  info A2, track 1, message 2, 00:00.00: the file starts with GS Reset, not GM System "
      "On: a GM device ignores it (\"Write new file?\" puts GM System On in its place)\n"
      "What it cannot fix:\n"
      "  error A5, track 2, message 1, 00:00.50, 2 times: channel 11 is a drum part (by GS Use "
      "for Rhythm Part): a GM device plays its notes as Acoustic Grand Piano\n";
  for (int round = 0; round < 2; ++round) {
    const Outcome r = run({"--check", "--write-new-file", "song.mid"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kGsCheck + copySection) << round;
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "song1.mid"));
  }
  const Outcome copy = run({"--check", "song1.mid"});
  EXPECT_EQ(copy.out.substr(0, copy.out.find('\n')), "Needs its original device (made for GS)");
  EXPECT_NE(copy.out.find("the file sets up the device with GM System On"), std::string::npos)
      << copy.out;
}

TEST_F(KelvaroCommandLine, CheckOfACollectionKeepsTheRunRules) {
  write("a.mid", gsSong());
  write("b.mid", brokenSong());
  Track plain;
  plain.noteOn(0, 0, 60, 90).endOfTrack(96);
  write("c.mid", smf::file(0, 96, {plain}));
  const Outcome r = run({"--check", "--jobs", "2", "a.mid", "b.mid", "c.mid"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "==> a.mid <==\n" + kGsCheck +
                       "\n==> b.mid <==\n\n==> c.mid <==\nGM clean\n"
                       "info A1, the whole file: no reset: the file sends neither GM System On "
                       "nor another reset, so a device plays it in whatever state the song "
                       "before left it\n");
  EXPECT_NE(r.err.find("b.mid: track 2, byte offset"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kelvaro: 3 files: 2 read, 0 written, 1 failed"), std::string::npos)
      << r.err;
}

TEST_F(KelvaroCommandLine, JsonCheckGivesTheVerdictAndEachFinding) {
  write("song.mid", gsSong());
  const Outcome r = run({"--json", "--check", "--write-new-file", "song.mid"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto line = nlohmann::json::parse(r.out);
  EXPECT_FALSE(line.contains("sysex")) << "the report's facts only with --report";
  EXPECT_FALSE(line.contains("encoding"));
  EXPECT_EQ(line.at("new_file"), "song1.mid");
  const auto& check = line.at("check");
  EXPECT_EQ(check.at("verdict"), "Needs its original device");
  EXPECT_EQ(check.at("made_for"), "GS");
  const auto& first = check.at("findings").at(0);
  EXPECT_EQ(first.at("severity"), "error");
  EXPECT_EQ(first.at("rule"), "A5");
  EXPECT_EQ(first.at("track"), 2);
  EXPECT_EQ(first.at("message"), 1);
  EXPECT_DOUBLE_EQ(first.at("time").get<double>(), 0.5);
  EXPECT_EQ(first.at("count"), 2);
  EXPECT_EQ(first.at("text"),
            "channel 11 is a drum part (by GS Use for Rhythm Part): a GM device plays its notes "
            "as Acoustic Grand Piano");
  const auto& copy = check.at("copy");
  EXPECT_EQ(copy.at("verdict"), "Needs its original device");
  EXPECT_EQ(copy.at("fixed").size(), 2u);
  EXPECT_EQ(copy.at("cannot_fix").at(0).at("rule"), "A5");

  // With the report too, and a finding about the whole file has no place.
  Track plain;
  plain.noteOn(0, 0, 60, 90).endOfTrack(96);
  write("plain.mid", smf::file(0, 96, {plain}));
  const Outcome both = run({"--json", "--report", "--check", "plain.mid"});
  EXPECT_EQ(both.status, 0) << both.err;
  const auto plainLine = nlohmann::json::parse(both.out);
  EXPECT_TRUE(plainLine.contains("sysex"));
  EXPECT_EQ(plainLine.at("check").at("verdict"), "GM clean");
  EXPECT_EQ(plainLine.at("check").at("made_for"), nullptr);
  const auto& whole = plainLine.at("check").at("findings").at(0);
  EXPECT_EQ(whole.at("rule"), "A1");
  EXPECT_EQ(whole.at("track"), nullptr);
  EXPECT_EQ(whole.at("time"), nullptr);
}

}  // namespace
