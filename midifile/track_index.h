// The index of one MTrk chunk's events (where each one's status or first data
// byte is, and its status with running status resolved), made by the track
// decoder (track_decode.h), and the decoding of one event's payload, its end
// and its delta time from that index on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "midifile/byte_cursor.h"
#include "midifile/track_decode.h"

namespace kelvaro {

// Plain arrays rather than vectors: they are sized once for the most events
// the track's bytes can hold (every event takes two bytes at least) without
// being written, so only the pages that events reach are ever touched, and the
// decode loop stores without growth checks.
struct TrackIndex {
  std::unique_ptr<std::uint32_t[]>
      eventOffsets;                          // file offset of each event's status (or data) byte
  std::unique_ptr<std::uint8_t[]> statuses;  // resolved status of each event
  std::size_t count = 0;
  std::size_t capacity = 0;
  std::size_t size() const { return count; }
};

// Indexes the events in data[begin, end). Returns false and fills error when
// an event cannot be decoded.
bool IndexTrack(const std::uint8_t* data, std::size_t begin, std::size_t end, TrackIndex& index,
                TrackDecodeError& error);

// The data of a meta, F0 or F7 event that IndexTrack accepted: where it starts
// and how long it is, and for meta events the type byte. lengthOffset is where
// the event's variable-length length starts.
struct EventPayload {
  std::size_t lengthOffset = 0;
  std::size_t dataOffset = 0;
  std::size_t dataLength = 0;
  int metaType = 0;
};

inline EventPayload DecodePayload(const std::uint8_t* data, std::size_t end,
                                  std::size_t statusOffset, std::uint8_t status) {
  EventPayload p;
  ByteCursor c(data, statusOffset + 1, end);
  if (status == 0xFF) p.metaType = c.readU8();
  p.lengthOffset = c.position();
  std::uint32_t length = 0;
  c.readVarLen(length);  // validated by IndexTrack
  p.dataOffset = c.position();
  p.dataLength = length;
  return p;
}

// Where an event that IndexTrack accepted ends: after its data bytes, with
// its status byte when it has one (running status has none).
inline std::size_t EventEnd(const std::uint8_t* data, std::size_t end, std::size_t statusOffset,
                            std::uint8_t status) {
  if (status < 0xF0) return statusOffset + (data[statusOffset] >> 7) + ChannelDataLength(status);
  const EventPayload p = DecodePayload(data, end, statusOffset, status);
  return p.dataOffset + p.dataLength;
}

// The delta time written in data[begin, statusOffset): an event's delta runs
// from where the event before it ends (or the track's data begins) to its
// status byte, so it is read back without being kept.
inline std::uint32_t DecodeDelta(const std::uint8_t* data, std::size_t begin,
                                 std::size_t statusOffset) {
  std::uint32_t delta = 0;
  for (std::size_t at = begin; at < statusOffset; ++at) delta = (delta << 7) | (data[at] & 0x7F);
  return delta;
}

}  // namespace kelvaro
