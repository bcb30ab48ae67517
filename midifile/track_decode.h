// The one decoder of an MTrk chunk's events, handing each event in order to
// a visitor: the track index is one visitor, and a walk that must read every
// event of a large file once (the General MIDI check) is another, so both
// read the same events the same way at the cost of one decode.
//
// A visitor has:
//   static constexpr bool kTicks;  // whether it wants each event's number and tick
//   void channel(std::size_t statusAt, std::uint8_t status, const std::uint8_t* data,
//                EventPlace at);  // data: its one or two data bytes
//   void meta(std::size_t statusAt, std::uint8_t type, std::size_t dataAt,
//             std::uint32_t length, EventPlace at);
//   void sysEx(std::size_t statusAt, std::uint8_t status, std::size_t dataAt,
//              std::uint32_t length, EventPlace at);  // F0 and F7 events
// statusAt is where the event's status byte is, or its first data byte under
// running status.
//
// A track's events end with its End of Track; bytes after it inside the chunk
// are not events. A channel event without status takes the status of the last
// channel event, also across meta and SysEx events, as players do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "midifile/byte_cursor.h"

namespace kelvaro {

struct TrackDecodeError {
  std::size_t offset;  // file offset of the undecodable event
  std::string cause;
};

// Data bytes of a channel message by the high half of its status: program
// change and channel pressure take one, the others two. A table rather than
// tests: the decoder asks it for nearly every event of a file.
inline constexpr std::uint8_t kChannelDataLength[8] = {2, 2, 2, 2, 1, 1, 2, 0};

inline std::size_t ChannelDataLength(std::uint8_t status) {
  return kChannelDataLength[(status >> 4) & 7];
}

// Which event of its track an event is (from 1), and its tick: the sum of
// the delta times up to it. Both 0 for a visitor that does not want them.
struct EventPlace {
  std::uint32_t message;
  std::uint64_t tick;
};

namespace track_decode {

const char* VarLenProblem(ByteCursor::VarLen r);
std::string HexByte(std::uint8_t b);
// Kept out of line so that the decode loop stays small.
[[gnu::noinline, gnu::cold]] void DescribeBadLength(TrackDecodeError& error, std::size_t lengthAt,
                                                    const char* what, ByteCursor::VarLen r,
                                                    std::uint32_t length, std::size_t remaining);

// Reads a length and skips that many bytes; false with a cause when either
// does not fit in the track.
inline bool SkipSizedData(ByteCursor& c, const char* what, std::size_t& dataAt,
                          std::uint32_t& length, TrackDecodeError& error) {
  const std::size_t lengthAt = c.position();
  const auto r = c.readVarLen(length);
  if (r != ByteCursor::VarLen::Ok || length > c.remaining()) [[unlikely]] {
    DescribeBadLength(error, lengthAt, what, r, length, c.remaining());
    return false;
  }
  dataAt = c.position();
  c.skip(length);
  return true;
}

}  // namespace track_decode

// Decodes the events in data[begin, end) into visitor. Returns false and
// fills error when an event cannot be decoded; the events before it have
// been visited.
template <typename Visitor>
bool DecodeTrack(const std::uint8_t* data, std::size_t begin, std::size_t end, Visitor& visitor,
                 TrackDecodeError& error) {
  constexpr std::uint8_t kMeta = 0xFF;
  constexpr std::uint8_t kSysEx = 0xF0;
  constexpr std::uint8_t kEscape = 0xF7;
  constexpr std::uint8_t kEndOfTrack = 0x2F;
  using track_decode::HexByte;
  using track_decode::VarLenProblem;

  ByteCursor c(data, begin, end);
  std::uint8_t running = 0;
  EventPlace at{0, 0};
  while (!c.atEnd()) {
    const std::size_t eventAt = c.position();
    ByteCursor::VarLen r;
    if constexpr (Visitor::kTicks) {
      std::uint32_t delta = 0;
      r = c.readVarLen(delta);
      at.tick += delta;
      ++at.message;
    } else {
      r = c.skipVarLen();
    }
    if (r != ByteCursor::VarLen::Ok) [[unlikely]] {
      error = {eventAt, std::string("a delta time ") + VarLenProblem(r)};
      return false;
    }
    if (c.atEnd()) {
      error = {eventAt, "a delta time is not followed by an event"};
      return false;
    }
    const std::size_t statusAt = c.position();
    // Explicit and running status alternate unpredictably in real files, so
    // the choice is made without a branch.
    const std::uint8_t first = c.peek();
    const bool explicitStatus = first & 0x80;
    const std::uint8_t status = explicitStatus ? first : running;
    if (status == 0) [[unlikely]] {
      error = {statusAt, "data byte " + HexByte(first) + " without a running status"};
      return false;
    }
    c.skip(explicitStatus);

    if (status < 0xF0) {
      running = status;
      const std::size_t n = ChannelDataLength(status);
      if (c.remaining() < n) {
        error = {statusAt, "a channel event runs past the end of the track"};
        return false;
      }
      visitor.channel(statusAt, status, data + c.position(), at);
      c.skip(n);
    } else if (status == kMeta) {
      if (c.atEnd()) {
        error = {statusAt, "a meta event has no type byte"};
        return false;
      }
      const std::uint8_t type = c.readU8();
      std::size_t dataAt = 0;
      std::uint32_t length = 0;
      if (!track_decode::SkipSizedData(c, "meta event", dataAt, length, error)) return false;
      visitor.meta(statusAt, type, dataAt, length, at);
      if (type == kEndOfTrack) break;  // bytes after it are kept, not events
    } else if (status == kSysEx || status == kEscape) {
      std::size_t dataAt = 0;
      std::uint32_t length = 0;
      if (!track_decode::SkipSizedData(c, "SysEx message", dataAt, length, error)) return false;
      visitor.sysEx(statusAt, status, dataAt, length, at);
    } else {
      error = {statusAt, "status byte " + HexByte(status) + " is not allowed in a MIDI file"};
      return false;
    }
  }
  return true;
}

}  // namespace kelvaro
