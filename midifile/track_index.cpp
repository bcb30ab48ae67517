#include "midifile/track_index.h"

#include <cstdio>

#include "midifile/byte_cursor.h"

namespace kelvaro {
namespace {

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kSysEx = 0xF0;
constexpr std::uint8_t kEscape = 0xF7;
constexpr std::uint8_t kEndOfTrack = 0x2F;

std::string hexByte(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

const char* varLenProblem(ByteCursor::VarLen r) {
  return r == ByteCursor::VarLen::TooLong ? "is longer than 4 bytes"
                                          : "runs past the end of the track";
}

// Kept out of line so that the decode loop stays small.
[[gnu::noinline, gnu::cold]] void describeBadLength(TrackDecodeError& error, std::size_t lengthAt,
                                                    const char* what, ByteCursor::VarLen r,
                                                    std::uint32_t length, std::size_t remaining) {
  if (r != ByteCursor::VarLen::Ok) {
    error = {lengthAt, std::string("the length of a ") + what + " " + varLenProblem(r)};
  } else {
    error = {lengthAt, std::string("a ") + what + " declares " + std::to_string(length) +
                           " bytes but only " + std::to_string(remaining) + " remain in the track"};
  }
}

// Reads a length and skips that many bytes; false with a cause when either
// does not fit in the track.
inline bool skipSizedData(ByteCursor& c, const char* what, TrackDecodeError& error) {
  const std::size_t lengthAt = c.position();
  std::uint32_t length = 0;
  const auto r = c.readVarLen(length);
  if (r != ByteCursor::VarLen::Ok || length > c.remaining()) [[unlikely]] {
    describeBadLength(error, lengthAt, what, r, length, c.remaining());
    return false;
  }
  c.skip(length);
  return true;
}

}  // namespace

bool IndexTrack(const std::uint8_t* data, std::size_t begin, std::size_t end, TrackIndex& index,
                TrackDecodeError& error) {
  const std::size_t mostEvents = (end - begin) / 2 + 1;
  if (index.capacity < mostEvents) {
    index.eventOffsets.reset();
    index.statuses.reset();
    index.eventOffsets.reset(new std::uint32_t[mostEvents]);
    index.statuses.reset(new std::uint8_t[mostEvents]);
    index.capacity = mostEvents;
  }
  index.count = 0;
  std::uint32_t* offsets = index.eventOffsets.get();
  std::uint8_t* statuses = index.statuses.get();
  std::size_t count = 0;

  ByteCursor c(data, begin, end);
  std::uint8_t running = 0;
  while (!c.atEnd()) {
    const std::size_t eventAt = c.position();
    const auto r = c.skipVarLen();
    if (r != ByteCursor::VarLen::Ok) [[unlikely]] {
      error = {eventAt, std::string("a delta time ") + varLenProblem(r)};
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
      error = {statusAt, "data byte " + hexByte(first) + " without a running status"};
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
      c.skip(n);
    } else if (status == kMeta) {
      if (c.atEnd()) {
        error = {statusAt, "a meta event has no type byte"};
        return false;
      }
      const std::uint8_t type = c.readU8();
      if (!skipSizedData(c, "meta event", error)) return false;
      offsets[count] = static_cast<std::uint32_t>(statusAt);
      statuses[count++] = status;
      if (type == kEndOfTrack) break;  // bytes after it are kept, not events
      continue;
    } else if (status == kSysEx || status == kEscape) {
      if (!skipSizedData(c, "SysEx message", error)) return false;
    } else {
      error = {statusAt, "status byte " + hexByte(status) + " is not allowed in a MIDI file"};
      return false;
    }
    offsets[count] = static_cast<std::uint32_t>(statusAt);
    statuses[count++] = status;
  }
  index.count = count;
  return true;
}

}  // namespace kelvaro
