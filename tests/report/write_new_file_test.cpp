// "Write new file?": the copy written beside the scanned file, byte for byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scan_fixture.h"

namespace {

using smf::Track;

const smf::Bytes kSystemOn = smf::bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});
const smf::Bytes kGsReset =
    smf::bytes({0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7});
const smf::Bytes kXgOn = smf::bytes({0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});

// Two tracks with three SysEx messages; firstSysEx stands in the first place.
smf::Bytes setupSong(const smf::Bytes& firstSysEx) {
  Track setup;
  setup.trackName("Setup").noteOn(0, 0, 60, 100).sysex(10, firstSysEx).sysex(0, kXgOn).endOfTrack();
  Track second;
  second.sysex(0, kGsReset).noteOn(5, 1, 64, 90).endOfTrack(480);
  return smf::file(1, 480, {setup, second});
}

TEST_F(ScanTest, OnlyTheFirstSysExIsReplacedInTheCopy) {
  const smf::Bytes original = setupSong(kGsReset);
  const auto file = write("song.mid", original);
  window.checked = true;

  kelvaro::ScanFile(file, mf1, window);

  EXPECT_EQ(smf::readFile(dir / "song1.mid"), setupSong(kSystemOn));
  EXPECT_EQ(smf::readFile(file), original);
  // The replaced message's line shows it as it was read.
  EXPECT_NE(
      window.text.find(reportLines({"   1 Messages:      5 Name: Setup",
                                    "     No  3 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7",
                                    "     No  4 - Length:  9 - F0 43 10 4C 0 0 7E 0 F7",
                                    "   2 Messages:      3 Name: ",
                                    "     No  1 - Length:  11 - F0 41 10 42 12 40 0 7F 0 41 F7"})),
      std::string::npos)
      << window.text;
  EXPECT_FALSE(mf1.isOpen());
}

TEST_F(ScanTest, FileWithoutSysExIsWrittenUnchangedUnderTheNewName) {
  Track track;
  track.trackName("Plain").noteOn(0, 0, 60, 100).noteOn(96, 0, 60, 0).endOfTrack();
  const smf::Bytes original = smf::file(0, 96, {track});
  const auto file = write("plain.mid", original);
  window.checked = true;

  kelvaro::ScanFile(file, mf1, window);

  EXPECT_EQ(smf::readFile(dir / "plain1.mid"), original);
}

TEST_F(ScanTest, BoxUncheckedAtTheFirstSysExMeansNoReplacementInThatScan) {
  const smf::Bytes original = setupSong(kGsReset);
  const auto file = write("song.mid", original);
  // Ticked while the scan yields before the second track: too late for the
  // first SysEx, in time for the write.
  window.onYield = [](FakeReportWindow& w) { w.checked = w.yields >= 2; };

  kelvaro::ScanFile(file, mf1, window);

  EXPECT_EQ(smf::readFile(dir / "song1.mid"), original);
}

TEST_F(ScanTest, BoxUncheckedAtTheEndWritesNothing) {
  const smf::Bytes original = setupSong(kGsReset);
  const auto file = write("song.mid", original);
  window.checked = true;
  window.onYield = [](FakeReportWindow& w) { w.checked = w.yields < 2; };

  kelvaro::ScanFile(file, mf1, window);

  EXPECT_EQ(fileCount(), 1);
  EXPECT_EQ(smf::readFile(file), original) << "the replacement stays in memory";
  EXPECT_FALSE(mf1.isOpen());
}

struct CopyNameCase {
  const char* label;
  const char* scanned;  // UTF-8
  const char* written;
};

// Failures name the case, not its bytes.
void PrintTo(const CopyNameCase& c, std::ostream* out) { *out << c.label; }

class CopyNameTest : public ScanTest, public ::testing::WithParamInterface<CopyNameCase> {};

TEST_P(CopyNameTest, FourCharactersGiveWayToOneDotMid) {
  const CopyNameCase& c = GetParam();
  Track track;
  track.trackName("Name").endOfTrack();
  const smf::Bytes original = smf::file(0, 96, {track});
  const auto file = write(c.scanned, original);
  window.checked = true;

  kelvaro::ScanFile(file, mf1, window);

  EXPECT_EQ(smf::readFile(dir / c.written), original);
  EXPECT_EQ(fileCount(), 2);
  EXPECT_EQ(window.text.rfind("\r\n File name: " + shown(file) + "\r\n", 0), 0u) << window.text;
}

INSTANTIATE_TEST_SUITE_P(Names, CopyNameTest,
                         ::testing::Values(CopyNameCase{"Kar", "song.kar", "song1.mid"},
                                           CopyNameCase{"OneLetter", "a.mid", "a1.mid"},
                                           CopyNameCase{"UpperCase", "TUNE.MID", "TUNE1.mid"},
                                           CopyNameCase{"NonAscii",
                                                        "se\xC3\xB1"
                                                        "al.mid",
                                                        "se\xC3\xB1"
                                                        "al1.mid"}),
                         [](const auto& instance) { return std::string(instance.param.label); });

}  // namespace

smf::Bytes plainSong() {
  Track track;
  track.trackName("Plain").noteOn(0, 0, 60, 100).endOfTrack();
  return smf::file(0, 96, {track});
}

// A file that holds exactly the copy the scan writes of another is known as
// that copy, so that a conversion run again makes no copy of a copy.
struct HoldsCopyCase {
  const char* label;
  smf::Bytes original;
  smf::Bytes candidate;  // empty: the copy the scan writes
  bool holds;
};

void PrintTo(const HoldsCopyCase& c, std::ostream* out) { *out << c.label; }

class HoldsCopyTest : public ScanTest, public ::testing::WithParamInterface<HoldsCopyCase> {};

TEST_P(HoldsCopyTest, OnlyTheScansOwnCopyIsTheCopy) {
  const HoldsCopyCase& c = GetParam();
  const auto original = write("song.kar", c.original);
  if (c.candidate.empty()) {
    window.checked = true;
    kelvaro::ScanFile(original, mf1, window);
  } else {
    write("song1.mid", c.candidate);
  }
  EXPECT_EQ(kelvaro::HoldsCopyOf(dir / "song1.mid", original), c.holds);
  EXPECT_FALSE(kelvaro::HoldsCopyOf(original, original)) << "a file is not its own copy";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HoldsCopyTest,
    ::testing::Values(
        HoldsCopyCase{"ScansCopy", setupSong(kGsReset), {}, true},
        HoldsCopyCase{"WrittenByHand", setupSong(kGsReset), setupSong(kSystemOn), true},
        HoldsCopyCase{"OriginalUnchanged", setupSong(kGsReset), setupSong(kGsReset), false},
        HoldsCopyCase{"NoSysExSoTheSameBytes", plainSong(), plainSong(), true},
        HoldsCopyCase{"OtherSong", setupSong(kGsReset), "not a MIDI file", false}),
    [](const auto& instance) { return std::string(instance.param.label); });
