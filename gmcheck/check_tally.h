// What the check gathers while it reads a file, before it is put in words:
// for each kind of finding, where it first happened and how often. Internal
// to the check.
#pragma once

#include <cstdint>

namespace kelvaro::gm_check {

// Where a message is: its track (from 1), its number there (from 1) and its
// tick from the track's start.
struct Place {
  int track = 0;
  std::uint32_t message = 0;
  std::uint64_t tick = 0;
};

// Time order across tracks: by tick, then the lower track, then the
// message within it (a first track's setup at one tick comes before the
// other tracks' notes at that tick).
inline bool Before(const Place& x, const Place& y) {
  if (x.tick != y.tick) return x.tick < y.tick;
  if (x.track != y.track) return x.track < y.track;
  return x.message < y.message;
}

// A finding not yet in words: the earliest place it happened and how many
// times. count 0 means it never happened.
struct Tally {
  Place first;
  std::uint64_t count = 0;
  void add(const Place& place, std::uint64_t times = 1) {
    if (count == 0 || Before(place, first)) first = place;
    count += times;
  }
};

}  // namespace kelvaro::gm_check
