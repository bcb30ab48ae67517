// The lengths a copy carries are counted from its bytes: a chunk whose
// declared length runs past the end of the file (read leniently to the end)
// gets its true length, and a length that 32 bits cannot hold is refused
// before anything is written.
#include <gtest/gtest.h>

#include <vector>

#include "component_fixture.h"
#include "midifile/smf_writer.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;
using smf::bytes;
using smf::Bytes;

const Bytes kGmOn = bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7});

// A track of an empty SysEx (shorter than GM System On) and End of Track.
smf::Track shortSysExTrack() {
  smf::Track t;
  t.sysex(0, "").endOfTrack();
  return t;
}

smf::Track gmOnTrack() {
  smf::Track t;
  t.sysex(0, kGmOn).endOfTrack();
  return t;
}

Bytes le32(std::uint32_t v) {
  return bytes({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24 & 0xFF)});
}

struct DeclaredLength {
  const char* name;
  std::uint32_t declared;
};

class TrackDeclaredPastTheEnd : public ::testing::TestWithParam<DeclaredLength> {
 protected:
  Bytes replaceFirstSysExAndWrite(const Bytes& original) {
    openBytes(mf, dir, original);
    mf.CurrentTrack(1);
    mf.CurrentMessage(1);
    mf.SysExData(kGmOn);
    mf.Operation(kOperationStoreSysEx);
    mf.FilePath(dir / "song1.mid");
    mf.Operation(kOperationWrite);
    return smf::readFile(dir / "song1.mid");
  }

  smf::TempDir dir;
  MidiFileComponent mf;
};

TEST_P(TrackDeclaredPastTheEnd, CopyGetsTheTrueLengthAndReadsBackWhole) {
  const Bytes original =
      smf::header(0, 1, 96) + shortSysExTrack().chunkWithLength(GetParam().declared);
  EXPECT_EQ(replaceFirstSysExAndWrite(original), smf::file(0, 96, {gmOnTrack()}));

  MidiFileComponent copy;
  copy.FilePath(dir / "song1.mid");
  copy.Operation(kOperationOpen);
  EXPECT_EQ(walkAll(copy), (Walk{{sysex(kGmOn), endOfTrack()}}));
}

TEST_P(TrackDeclaredPastTheEnd, RiffWrapperSizesAreCountedFromTheBytesToo) {
  const Bytes inner =
      smf::header(0, 1, 96) + shortSysExTrack().chunkWithLength(GetParam().declared);
  // Both RIFF sizes declare more than the file holds.
  const Bytes original = "RIFF" + le32(0xFFFFFFFF) + "RMID" + "data" + le32(0xFFFFFFF0) + inner;
  EXPECT_EQ(replaceFirstSysExAndWrite(original), smf::rmid(smf::file(0, 96, {gmOnTrack()})));
}

INSTANTIATE_TEST_SUITE_P(Lengths, TrackDeclaredPastTheEnd,
                         ::testing::Values(DeclaredLength{"Largest", 0xFFFFFFFF},
                                           DeclaredLength{"WrapsByTheGrowth", 0xFFFFFFFB},
                                           DeclaredLength{"JustPastTheEnd", 8}),
                         [](const auto& param) { return std::string(param.param.name); });

// Lengths near 4 GiB, planned over a layout that describes such a file
// without the bytes being there: only the RIFF header is read.
struct TooLong {
  const char* name;
  bool riff;
  std::uint32_t trackDataEnd;
  std::size_t newDataSize;
  const char* cause;  // empty: the plan succeeds
};

class LengthLimit : public ::testing::TestWithParam<TooLong> {};

TEST_P(LengthLimit, IsCheckedBeforeAnyByteIsWritten) {
  const TooLong& c = GetParam();
  const std::size_t smfBegin = c.riff ? 20 : 0;
  Bytes riffHead = "RIFF" + le32(0xFFFFFFF0) + "RMID" + "data" + le32(0xFFFFFFE0);
  SmfLayout layout;
  layout.smfBegin = smfBegin;
  layout.smfEnd = c.trackDataEnd;
  if (c.riff) layout.riff = RiffWrapper{16, false};
  const std::uint32_t trackHeader = static_cast<std::uint32_t>(smfBegin + 14);
  layout.tracks.push_back({trackHeader, c.trackDataEnd, 0xFFFFFFFF});
  SysExEdits edits;
  const std::size_t statusAt = trackHeader + 9;  // after the delta time
  edits[statusAt] = SysExEdit{statusAt + 1, statusAt + 2, Bytes(c.newDataSize, '\x10')};

  const PlannedSmfWrite planned = PlanSmfWrite(
      reinterpret_cast<const std::uint8_t*>(riffHead.data()), c.trackDataEnd, layout, edits);
  if (std::string(c.cause).empty()) {
    ASSERT_TRUE(planned.plan) << planned.cause;
    ASSERT_EQ(planned.plan->trackLengths.size(), 1u);
    EXPECT_EQ(planned.plan->trackLengths[0].second, 0xFFFFFFFFu);
  } else {
    EXPECT_FALSE(planned.plan);
    EXPECT_NE(planned.cause.find(c.cause), std::string::npos) << planned.cause;
    EXPECT_NE(planned.cause.find("4294967295"), std::string::npos) << planned.cause;
  }
}

// A track of 0xFFFFFFFF - 64 bytes present: an edit that grows it by 64
// bytes fits, by 65 does not (n bytes of data after a 1-byte length replace
// one byte: n more). In a RIFF file the data chunk holds 22 bytes more than
// the track (MThd and the MTrk header), and the RIFF chunk 12 more again.
constexpr std::uint32_t kNearlyFull = 0xFFFFFFFFu - 64 + 22;

INSTANTIATE_TEST_SUITE_P(Limits, LengthLimit,
                         ::testing::Values(TooLong{"TrackFillsAllBits", false, kNearlyFull, 64, ""},
                                           TooLong{"TrackOneBytePast", false, kNearlyFull, 65,
                                                   "track 1 would be 4294967296 bytes"},
                                           TooLong{"RiffDataChunkPast", true, 0xFFFFFFFFu - 30, 64,
                                                   "the RIFF data chunk would be"},
                                           TooLong{"RiffChunkPast", true, 0xFFFFFFFFu - 50, 64,
                                                   "the RIFF chunk would be"}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvaro
