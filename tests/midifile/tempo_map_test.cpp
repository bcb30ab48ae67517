#include "midifile/tempo_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

struct TimeCase {
  const char* label;
  int format;
  int division;
  std::vector<TempoChange> changes;
  int track;
  std::uint64_t tick;
  std::int64_t micros;  // worked out by hand
};

class TempoMapTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TempoMapTimes, TickFallsWhereWorkedOutByHand) {
  const TimeCase& c = GetParam();
  const TempoMap map(c.format, c.division, c.changes);
  ASSERT_TRUE(map.hasTime());
  EXPECT_EQ(map.micros(c.track, c.tick), c.micros);
}

// division 0xE728: -25 frames a second, 40 ticks a frame; 0xE364: -29 (29.97),
// 100 ticks a frame; 0xE80A: -24, 10; 0xE20A: -30, 10.
INSTANTIATE_TEST_SUITE_P(
    Table, TempoMapTimes,
    ::testing::Values(
        TimeCase{"DefaultTempoIs120AMinute", 1, 480, {}, 1, 960, 1'000'000},
        TimeCase{"StartIsZero", 1, 480, {{1, 0, 400000}}, 1, 0, 0},
        // 2 quarters at 0.5 s, then 1 at 0.25 s.
        TimeCase{"AfterATempoChange", 1, 480, {{1, 960, 250000}}, 1, 1440, 1'250'000},
        TimeCase{"TempoOfTheFirstTrackTimesTheOthers",
                 1,
                 96,
                 {{1, 0, 1000000}, {1, 96, 2000000}},
                 3,
                 144,
                 2'000'000},
        TimeCase{"TempoInALaterTrackTimesAnEarlierOne", 1, 96, {{4, 96, 250000}}, 2, 192, 750'000},
        TimeCase{"LaterTrackWinsAtTheSameTick",
                 1,
                 96,
                 {{2, 0, 250000}, {1, 0, 1000000}},
                 1,
                 96,
                 250'000},
        TimeCase{"LaterEventOfATrackWinsAtTheSameTick",
                 1,
                 96,
                 {{1, 0, 1000000}, {1, 0, 250000}},
                 1,
                 96,
                 250'000},
        TimeCase{"FormatTwoTracksKeepTheirOwnTempo", 2, 96, {{1, 0, 1000000}}, 2, 96, 500'000},
        TimeCase{"FormatTwoTrackFollowsItsOwnTempo", 2, 96, {{2, 0, 1000000}}, 2, 96, 1'000'000},
        TimeCase{"ZeroTempoIsIgnored", 1, 96, {{1, 0, 0}}, 1, 96, 500'000},
        // A tick of 1/3 s at division 3: changes that keep the tempo leave
        // thirds over, and no rounding adds up.
        TimeCase{"FractionsCarryAcrossChanges",
                 1,
                 3,
                 {{1, 0, 1000000}, {1, 1, 1000000}, {1, 2, 1000000}, {1, 4, 1000000}},
                 1,
                 6,
                 2'000'000},
        TimeCase{"RoundsDownToTheMicrosecond", 1, 3, {{1, 0, 1000000}}, 1, 1, 333'333},
        TimeCase{"LongSongsDoNotOverflow",
                 1,
                 1,
                 {{1, 0, 0xFFFFFF}},
                 1,
                 0xFFFFFFFFull,
                 static_cast<std::int64_t>(0xFFFFFFFFull * 0xFFFFFFull)},
        TimeCase{"Smpte25", 1, 0xE728, {{1, 0, 1000000}}, 1, 1500, 1'500'000},
        TimeCase{"Smpte24", 1, 0xE80A, {}, 1, 240, 1'000'000},
        TimeCase{"Smpte30", 1, 0xE20A, {}, 1, 150, 500'000},
        TimeCase{"Smpte2997IsThirtyDropFrame", 1, 0xE364, {}, 1, 30000, 10'010'000},
        TimeCase{"Smpte2997RoundsDown", 1, 0xE364, {}, 1, 1, 333}),
    [](const auto& param) { return std::string(param.param.label); });

TEST(TempoMap, DivisionsThatGiveNoTimeSayWhy) {
  for (const int division : {0, 0xE700, 0xE200}) {
    const TempoMap map(1, division, {});
    EXPECT_FALSE(map.hasTime()) << division;
    EXPECT_NE(map.noTimeCause().find("no length"), std::string::npos) << map.noTimeCause();
    EXPECT_EQ(map.micros(1, 100), 0);
  }
}

}  // namespace
}  // namespace kelvaro
