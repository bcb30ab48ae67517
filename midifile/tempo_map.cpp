#include "midifile/tempo_map.h"

#include <algorithm>

namespace kelvaro {
std::uint64_t MulDiv(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return (a / c) * b + (a % c) * b / c;
}

TempoMap::TempoMap(int format, int division, std::vector<TempoChange> changes) {
  defaultTimeline_.push_back(Segment{});
  const auto word = static_cast<std::uint32_t>(division) & 0xFFFF;
  if (word & 0x8000) {
    smpte_ = true;
    // The high byte is the negated frame rate, in two's complement.
    const int frames = -static_cast<int>(static_cast<std::int8_t>(word >> 8));
    const std::uint32_t ticksPerFrame = word & 0xFF;
    if (frames <= 0 || ticksPerFrame == 0) {
      hasTime_ = false;
      noTimeCause_ = "the SMPTE time division " + std::to_string(word) +
                     " gives ticks no length (" + std::to_string(frames) + " frames a second, " +
                     std::to_string(ticksPerFrame) + " ticks a frame)";
      return;
    }
    if (frames == 29) {
      // 30 frames a second slowed by 1000/1001: 29.97.
      smpteNumerator_ = 1'001'000'000ull;
      smpteDenominator_ = 30'000ull * ticksPerFrame;
    } else {
      smpteNumerator_ = 1'000'000ull;
      smpteDenominator_ = static_cast<std::uint64_t>(frames) * ticksPerFrame;
    }
    return;
  }
  if (word == 0) {
    hasTime_ = false;
    noTimeCause_ = "the time division 0 gives ticks no length";
    return;
  }
  division_ = word;
  perTrack_ = format != 1;
  if (!perTrack_) {
    timelines_.push_back(timelineOf(std::move(changes), division_));
    return;
  }
  int tracks = 0;
  for (const TempoChange& change : changes) tracks = std::max(tracks, change.track);
  std::vector<std::vector<TempoChange>> byTrack(static_cast<std::size_t>(tracks));
  for (const TempoChange& change : changes) {
    if (change.track >= 1) byTrack[static_cast<std::size_t>(change.track - 1)].push_back(change);
  }
  for (auto& own : byTrack) timelines_.push_back(timelineOf(std::move(own), division_));
}

TempoMap::Timeline TempoMap::timelineOf(std::vector<TempoChange> changes, std::uint32_t division) {
  std::stable_sort(changes.begin(), changes.end(), [](const TempoChange& a, const TempoChange& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  });
  Timeline timeline{Segment{}};
  for (const TempoChange& change : changes) {
    if (change.micros == 0) continue;  // a tempo that would stop time is no tempo
    Segment& last = timeline.back();
    if (change.tick == last.tick) {
      last.micros = change.micros;
      continue;
    }
    // The exact time of the change: whole microseconds and what is left, in
    // 1/division us.
    const std::uint64_t ticks = change.tick - last.tick;
    const std::uint64_t whole = (ticks / division) * last.micros;
    const std::uint64_t rest = (ticks % division) * last.micros + last.fraction;
    Segment next;
    next.tick = change.tick;
    next.startMicros = last.startMicros + whole + rest / division;
    next.fraction = rest % division;
    next.micros = change.micros;
    timeline.push_back(next);
  }
  return timeline;
}

const TempoMap::Timeline& TempoMap::timelineFor(int track) const {
  if (!perTrack_) return timelines_.front();
  if (track >= 1 && static_cast<std::size_t>(track) <= timelines_.size())
    return timelines_[static_cast<std::size_t>(track - 1)];
  return defaultTimeline_;
}

std::int64_t TempoMap::micros(int track, std::uint64_t tick) const {
  if (!hasTime_) return 0;
  if (smpte_) return static_cast<std::int64_t>(MulDiv(tick, smpteNumerator_, smpteDenominator_));
  const Timeline& timeline = timelineFor(track);
  const auto after = std::upper_bound(timeline.begin(), timeline.end(), tick,
                                      [](std::uint64_t t, const Segment& s) { return t < s.tick; });
  const Segment& segment = *(after - 1);
  const std::uint64_t ticks = tick - segment.tick;
  const std::uint64_t whole = (ticks / division_) * segment.micros;
  const std::uint64_t rest = (ticks % division_) * segment.micros + segment.fraction;
  return static_cast<std::int64_t>(segment.startMicros + whole + rest / division_);
}

}  // namespace kelvaro
