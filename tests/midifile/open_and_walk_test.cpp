#include <gtest/gtest.h>

#include "component_fixture.h"

namespace kelvaro {
namespace {

using namespace kelvaro::testing;
using smf::bytes;

class OpenAndWalk : public ::testing::Test {
 protected:
  smf::TempDir dir;
  MidiFileComponent mf;
};

TEST_F(OpenAndWalk, HeaderWordsAndTracks) {
  smf::Track a, b;
  a.trackName("Tempo").tempo(0).endOfTrack();
  b.endOfTrack();
  openBytes(mf, dir, smf::file(1, 480, {a, b}));
  EXPECT_EQ(mf.FileFormat(), 1);
  EXPECT_EQ(mf.TimeDivision(), 480);
  EXPECT_EQ(mf.TrackCount(), 2);
}

TEST_F(OpenAndWalk, SmpteDivisionReadsAsUnsignedWord) {
  smf::Track a;
  a.endOfTrack();
  openBytes(mf, dir, smf::file(0, 0xE728, {a}));
  EXPECT_EQ(mf.TimeDivision(), 0xE728);
}

TEST_F(OpenAndWalk, EveryEventInFileOrderWithRunningStatusResolved) {
  smf::Track t;
  t.trackName("Piano")
      .noteOn(0, 0, 60, 100)
      .running(10, 62, 100)
      .sysex(0, bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}))
      .escape(0, bytes({0xF0, 0x43}))
      .raw(0, bytes({0xC1, 5}))
      .lyric(0, std::string("a\0b", 3))
      .endOfTrack();
  openBytes(mf, dir, smf::file(0, 96, {t}));
  const Walk expected{{meta(3, "Piano"), channel(0x90), channel(0x90),
                       sysex(bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7})), channel(247), channel(0xC1),
                       meta(5, std::string("a\0b", 3)), endOfTrack()}};
  EXPECT_EQ(walkAll(mf), expected);
}

// Delta times as written, in every length a variable-length number takes, a
// non-canonical one too, before running status, meta and SysEx events alike.
TEST_F(OpenAndWalk, DeltaTimesOfEveryMessageAsWritten) {
  smf::Track t;
  t.trackName("Piano")
      .noteOn(0x7F, 0, 60, 100)
      .running(0x80, 62, 100)
      .sysex(0x3FFF, bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}))
      .lyric(0x1FFFFF, "la")
      .verbatim(bytes({0x80, 0x05, 0xFF, 0x01, 0x01, 'x'}))
      .tempo(0x0FFFFFFF)
      .endOfTrack(3);
  openBytes(mf, dir, smf::file(0, 96, {t}));
  mf.CurrentTrack(1);
  std::vector<std::uint32_t> deltas;
  for (std::int32_t m = 1; m <= mf.MessageCount(); ++m) {
    mf.CurrentMessage(m);
    deltas.push_back(mf.DeltaTime());
  }
  EXPECT_EQ(deltas,
            (std::vector<std::uint32_t>{0, 0x7F, 0x80, 0x3FFF, 0x1FFFFF, 5, 0x0FFFFFFF, 3}));
}

// A channel message's data bytes with its status, whether the status byte is
// written or running status stands for it (also across a meta event); other
// messages have none.
TEST_F(OpenAndWalk, ChannelDataWithRunningStatusResolved) {
  smf::Track t;
  t.noteOn(0, 0, 60, 100)
      .running(10, 62, 100)
      .lyric(0, "la")
      .running(0, 64, 0)
      .raw(0, bytes({0xC1, 5}))
      .raw(0, bytes({6}))
      .raw(0, bytes({0xE2, 0x00, 0x40}))
      .raw(0, bytes({0xD3, 0x7F}))
      .sysex(0, bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}))
      .endOfTrack();
  openBytes(mf, dir, smf::file(0, 96, {t}));
  mf.CurrentTrack(1);
  std::vector<std::pair<int, smf::Bytes>> seen;
  for (std::int32_t m = 1; m <= mf.MessageCount(); ++m) {
    mf.CurrentMessage(m);
    seen.emplace_back(mf.StatusByte(), smf::Bytes(mf.ChannelData()));
  }
  const std::vector<std::pair<int, smf::Bytes>> expected{
      {0x90, bytes({60, 100})}, {0x90, bytes({62, 100})}, {kStatusMeta, ""},
      {0x90, bytes({64, 0})},   {0xC1, bytes({5})},       {0xC1, bytes({6})},
      {0xE2, bytes({0, 0x40})}, {0xD3, bytes({0x7F})},    {kStatusSysEx, ""},
      {kStatusMeta, ""}};
  EXPECT_EQ(seen, expected);
}

// What a visit of a track hands over, one line a message: each message's
// number and tick, and the same messages and data as the index and its
// members give.
struct VisitRecorder {
  static constexpr bool kTicks = true;
  const std::uint8_t* bytes;
  std::vector<std::string> seen;
  static std::string where(EventPlace at) {
    return std::to_string(at.message) + "@" + std::to_string(at.tick);
  }
  void channel(std::size_t, std::uint8_t status, const std::uint8_t* data, EventPlace at) {
    std::string line = where(at) + " " + std::to_string(status) + " " + std::to_string(data[0]);
    if (ChannelDataLength(status) > 1) line += " " + std::to_string(data[1]);
    seen.push_back(line);
  }
  void meta(std::size_t, std::uint8_t type, std::size_t dataAt, std::uint32_t length,
            EventPlace at) {
    seen.push_back(where(at) + " meta " + std::to_string(type) + " " +
                   std::string(reinterpret_cast<const char*>(bytes + dataAt), length));
  }
  void sysEx(std::size_t, std::uint8_t status, std::size_t dataAt, std::uint32_t length,
             EventPlace at) {
    seen.push_back(where(at) + " " + std::to_string(status) + " " + std::to_string(length) + " " +
                   std::to_string(bytes[dataAt]));
  }
};

TEST_F(OpenAndWalk, VisitGivesWhatTheIndexGives) {
  smf::Track t;
  t.trackName("Piano")
      .noteOn(0x80, 0, 60, 100)
      .running(10, 62, 0)
      .sysex(0x3FFF, bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}))
      .escape(0, bytes({0xF0, 0x43}))
      .raw(2, bytes({0xC1, 5}))
      .endOfTrack()
      .verbatim(bytes({0x00, 0x90}));  // after End of Track: not an event
  openBytes(mf, dir, smf::file(0, 96, {t}));
  VisitRecorder recorder{reinterpret_cast<const std::uint8_t*>(mf.FileBytes().data()), {}};
  mf.VisitTrack(1, recorder);
  EXPECT_EQ(recorder.seen,
            (std::vector<std::string>{"1@0 meta 3 Piano", "2@128 144 60 100", "3@138 144 62 0",
                                      "4@16521 240 5 126", "5@16521 247 2 240", "6@16523 193 5",
                                      "7@16523 meta 47 "}));
  mf.CurrentTrack(1);
  EXPECT_EQ(static_cast<std::size_t>(mf.MessageCount()), recorder.seen.size());
}

// A track that cannot be read fails the visit with the message the index
// gives, after the messages before the fault.
TEST_F(OpenAndWalk, VisitOfAnUnreadableTrackFailsAsTheIndexDoes) {
  smf::Track good, bad;
  good.endOfTrack();
  bad.noteOn(0, 0, 60, 100).verbatim(bytes({0x00, 0xF4, 0x00}));
  openBytes(mf, dir, smf::file(1, 96, {good, bad}));
  VisitRecorder recorder{reinterpret_cast<const std::uint8_t*>(mf.FileBytes().data()), {}};
  std::string visitError;
  try {
    mf.VisitTrack(2, recorder);
  } catch (const MidiFileError& e) {
    visitError = e.what();
  }
  EXPECT_EQ(recorder.seen, std::vector<std::string>{"1@0 144 60 100"});
  try {
    mf.CurrentTrack(2);
    FAIL() << "the index read a bad status";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(visitError, e.what());
    EXPECT_NE(visitError.find("status byte 0xF4"), std::string::npos) << visitError;
  }
  EXPECT_THROW(mf.VisitTrack(3, recorder), MidiFileError);
}

TEST_F(OpenAndWalk, DeltaTimeWithoutAChosenMessageFails) {
  smf::Track t;
  t.endOfTrack(7);
  openBytes(mf, dir, smf::file(0, 96, {t}));
  mf.CurrentTrack(1);
  EXPECT_THROW(mf.DeltaTime(), MidiFileError);
  mf.CurrentMessage(1);
  EXPECT_EQ(mf.DeltaTime(), 7u);
}

TEST_F(OpenAndWalk, RewindWalksTheTrackAgainWithTheSameCount) {
  smf::Track t;
  t.port(0, 1).trackName("x").endOfTrack();
  openBytes(mf, dir, smf::file(0, 96, {t}));
  mf.CurrentTrack(1);
  mf.CurrentMessage(2);
  mf.RewindTrack(1);
  mf.Operation(kOperationRewindTrack);
  EXPECT_EQ(mf.MessageCount(), 3);
  EXPECT_THROW(mf.StatusByte(), MidiFileError);  // no message chosen after the rewind
  mf.CurrentMessage(1);
  EXPECT_EQ(mf.MetaKind(), 0x21);
}

TEST_F(OpenAndWalk, OpeningAgainDropsThePreviousFile) {
  smf::Track t;
  t.endOfTrack();
  openBytes(mf, dir, smf::file(1, 96, {t, t, t}), "three.mid");
  mf.CurrentTrack(3);
  openBytes(mf, dir, smf::file(0, 120, {t}), "one.mid");
  EXPECT_EQ(mf.TrackCount(), 1);
  EXPECT_EQ(mf.TimeDivision(), 120);
  EXPECT_THROW(mf.MessageCount(), MidiFileError);  // the old track selection is gone
}

TEST_F(OpenAndWalk, CloseThenMembersFailAndSecondCloseIsHarmless) {
  smf::Track t;
  t.endOfTrack();
  openBytes(mf, dir, smf::file(0, 96, {t}));
  mf.Operation(kOperationClose);
  EXPECT_FALSE(mf.isOpen());
  EXPECT_NO_THROW(mf.Operation(kOperationClose));
  EXPECT_THROW(mf.TrackCount(), MidiFileError);
}

TEST_F(OpenAndWalk, PathOutsideAsciiOpensAndReadsBackAsSet) {
  smf::Track t;
  t.endOfTrack();
  const auto path = dir / "Grüße – ソング.mid";
  smf::writeFile(path, smf::file(0, 96, {t}));
  mf.FilePath(path);
  mf.Operation(kOperationOpen);
  EXPECT_EQ(mf.FilePath(), path);
  EXPECT_EQ(mf.TrackCount(), 1);
}

TEST_F(OpenAndWalk, RiffRmidWrapperIsLookedThrough) {
  smf::Track t;
  t.trackName("Wrapped").endOfTrack();
  openBytes(mf, dir, smf::rmid(smf::file(0, 96, {t})), "song.rmi");
  EXPECT_EQ(walkAll(mf), (Walk{{meta(3, "Wrapped"), endOfTrack()}}));
}

// Bytes handed over (a file on standard input) are read by the next open in
// place of the file, which still gives the name; the open after that reads
// the file again.
TEST_F(OpenAndWalk, BytesHandedOverAreOpenedOnceUnderTheGivenName) {
  smf::Track named;
  named.trackName("Piped").endOfTrack();
  smf::Track other;
  other.trackName("On disk").endOfTrack();
  smf::writeFile(dir / "-", smf::file(0, 96, {other}));
  mf.FilePath(dir / "-");
  mf.OpenBytes(smf::file(0, 96, {named}));
  mf.Operation(kOperationOpen);
  EXPECT_EQ(mf.FilePath(), dir / "-");
  EXPECT_EQ(walkAll(mf), (Walk{{meta(3, "Piped"), endOfTrack()}}));

  mf.Operation(kOperationOpen);
  EXPECT_EQ(walkAll(mf), (Walk{{meta(3, "On disk"), endOfTrack()}}));
}

TEST_F(OpenAndWalk, BytesHandedOverThatAreNotMidiFailUnderTheGivenName) {
  mf.FilePath("-");
  mf.OpenBytes("not MIDI at all");
  try {
    mf.Operation(kOperationOpen);
    FAIL() << "no failure";
  } catch (const MidiFileError& e) {
    EXPECT_EQ(e.code(), ErrorCode::NotMidiFile);
    EXPECT_EQ(std::string(e.what()).rfind("-: not a Standard MIDI File", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace kelvaro
