// Where a tick of a track falls in time. With a metrical division (ticks a
// quarter note) time follows the tempo events: those of every track in a
// format 1 file, where the first track conventionally holds them but any may;
// each track's own in format 0 and format 2, where tracks are songs of their
// own. Until the first tempo event a quarter note lasts 500,000 us (120 a
// minute). With a SMPTE division (frames a second and ticks a frame) tempo
// events change nothing; -29 is 29.97 frames a second (30 with drop frame).
//
// Times are whole microseconds, rounded down from the exact value: summed
// segment by segment without rounding, so that no error builds up over a
// long song.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

struct TempoChange {
  int track = 1;             // from 1
  std::uint64_t tick = 0;    // since the track's start
  std::uint32_t micros = 0;  // a quarter note's length from there on
};

class TempoMap {
 public:
  // format and division: the header's words. changes: in any order; at one
  // tick the later track wins, and within a track the later event.
  TempoMap(int format, int division, std::vector<TempoChange> changes);

  // Whether the division gives ticks a length: a metrical division of 0, or
  // a SMPTE one of 0 frames or 0 ticks a frame, does not.
  bool hasTime() const { return hasTime_; }
  // Why not, for a message: "the time division 0 gives ticks no length".
  const std::string& noTimeCause() const { return noTimeCause_; }

  // The time of tick in track (from 1); 0 without time.
  std::int64_t micros(int track, std::uint64_t tick) const;

 private:
  // From tick on, a tick lasts micros/division us. fraction carries the part
  // of a microsecond the segments before left over, in 1/division us.
  struct Segment {
    std::uint64_t tick = 0;
    std::uint64_t startMicros = 0;
    std::uint64_t fraction = 0;
    std::uint32_t micros = 500000;  // 120 quarter notes a minute
  };
  using Timeline = std::vector<Segment>;

  static Timeline timelineOf(std::vector<TempoChange> changes, std::uint32_t division);
  const Timeline& timelineFor(int track) const;

  bool hasTime_ = true;
  std::string noTimeCause_;
  bool smpte_ = false;
  std::uint64_t smpteNumerator_ = 0;  // microseconds a tick is numerator/denominator
  std::uint64_t smpteDenominator_ = 1;
  std::uint32_t division_ = 0;
  bool perTrack_ = false;
  std::vector<Timeline> timelines_;  // one for the file, or one a track
  Timeline defaultTimeline_;         // for a track without tempo events of its own
};

// A quarter note's length in a tempo event's data (FF 51 03 tt tt tt); none
// when the data is shorter than its three bytes. Bytes after them are left.
inline std::optional<std::uint32_t> TempoOfEvent(std::string_view data) {
  if (data.size() < 3) return std::nullopt;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
  };
  return byte(0) << 16 | byte(1) << 8 | byte(2);
}

// a * b / c rounded down, for a * b beyond 64 bits; c > 0 and b * c within them.
std::uint64_t MulDiv(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace kelvaro
