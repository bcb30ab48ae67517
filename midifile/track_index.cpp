/*
 * Builds a track's event index by running the track decoder with a filler that writes each event's
 * start offset and resolved status into arrays sized beforehand. IndexTrack makes sure the arrays
 * are big enough, then keeps the filler's count only when decoding succeeds.
 */
#include "midifile/track_index.h"

namespace kelvaro {

namespace {

// Where each event starts and its status, into arrays sized beforehand.
struct IndexFiller {
  static constexpr bool kTicks = false;
  std::uint32_t* __restrict offsets;
  std::uint8_t* __restrict statuses;
  std::size_t count = 0;
  void add(std::size_t statusAt, std::uint8_t status, EventPlace) {
    offsets[count] = static_cast<std::uint32_t>(statusAt);
    statuses[count] = status;
    ++count;
  }
  void channel(std::size_t statusAt, std::uint8_t status, const std::uint8_t*, EventPlace at) {
    add(statusAt, status, at);
  }
  void meta(std::size_t statusAt, std::uint8_t, std::size_t, std::uint32_t, EventPlace at) {
    // Meta events are stored with status 0xFF whatever status byte the decoder passes.
    add(statusAt, 0xFF, at);
  }
  void sysEx(std::size_t statusAt, std::uint8_t status, std::size_t, std::uint32_t, EventPlace at) {
    add(statusAt, status, at);
  }
};

}  // namespace

bool IndexTrack(const std::uint8_t* data, std::size_t begin, std::size_t end, TrackIndex& index,
                TrackDecodeError& error) {
  // Each event takes at least two bytes, so a 10-byte track needs at most 10/2+1 = 6 slots.
  const std::size_t mostEvents = (end - begin) / 2 + 1;
  if (index.capacity < mostEvents) {
    index.eventOffsets.reset();
    index.statuses.reset();
    index.eventOffsets.reset(new std::uint32_t[mostEvents]);
    index.statuses.reset(new std::uint8_t[mostEvents]);
    index.capacity = mostEvents;
  }
  index.count = 0;
  IndexFiller filler{index.eventOffsets.get(), index.statuses.get()};
  if (!DecodeTrack(data, begin, end, filler, error)) return false;
  // On failure count stays 0, so nothing from a partial decode is exposed.
  index.count = filler.count;
  return true;
}

}  // namespace kelvaro
