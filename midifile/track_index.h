// Decoding of one MTrk chunk: an index of its events (where each one's status
// or first data byte is, how many bytes its delta time takes before that, and
// its status with running status resolved), and the decoding of one event's
// delta time and payload from that index on demand.
//
// A track's events end with its End of Track; bytes after it inside the chunk
// are not events. A channel event without status takes the status of the last
// channel event, also across meta and SysEx events, as players do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "midifile/byte_cursor.h"

namespace kelvaro {

// Plain arrays rather than vectors: they are sized once for the most events
// the track's bytes can hold (every event takes two bytes at least) without
// being written, so only the pages that events reach are ever touched, and the
// decode loop stores without growth checks.
struct TrackIndex {
  std::unique_ptr<std::uint32_t[]>
      eventOffsets;                          // file offset of each event's status (or data) byte
  std::unique_ptr<std::uint8_t[]> statuses;  // resolved status of each event
  // Bytes of each event's delta time, 1 to 4, just before its offset: the
  // delta is read back from the file's bytes only when it is asked for.
  std::unique_ptr<std::uint8_t[]> deltaLengths;
  std::size_t count = 0;
  std::size_t capacity = 0;
  std::size_t size() const { return count; }
};

struct TrackDecodeError {
  std::size_t offset;  // file offset of the undecodable event
  std::string cause;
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

// The delta time of an event that IndexTrack accepted, in ticks.
inline std::uint32_t DecodeDelta(const std::uint8_t* data, std::size_t statusOffset,
                                 std::uint8_t deltaLength) {
  std::uint32_t delta = 0;
  for (std::size_t at = statusOffset - deltaLength; at < statusOffset; ++at)
    delta = (delta << 7) | (data[at] & 0x7F);
  return delta;
}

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

}  // namespace kelvaro
