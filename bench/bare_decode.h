// A bare, single-threaded decoder of Standard MIDI File bytes: no component,
// no index, no copies. It is the reference point the component and the report
// are measured against, so it does only what any reader must do: find the
// MTrk chunks and step over every event of each.
//
// It reads as leniently as the component where that is cheap: a RIFF RMID
// wrapper, a track chunk that runs past the end of the file, and a channel
// event without status after a meta or SysEx event (it takes the running
// status of the last channel event).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace bare {

// A whole file in memory. The buffer is not cleared before the read, so its
// pages are touched once, by the read.
struct FileBytes {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  std::string_view view() const { return {data.get(), size}; }
};

// Nothing when the file cannot be read.
std::optional<FileBytes> readWholeFile(const char* path);

struct SmfLayout {
  int format = 0;
  int division = 0;                      // the header's division word, 0..65535
  std::vector<std::string_view> tracks;  // MTrk bodies in file order
};

// The header and the MTrk chunk bodies of an SMF (or of the SMF inside a
// RIFF RMID wrapper). Nothing when the bytes hold no readable header.
std::optional<SmfLayout> locateTracks(std::string_view file);

struct Event {
  std::uint8_t status;    // running status resolved: FF meta, F0/F7 SysEx, 80..EF channel
  std::uint8_t metaKind;  // meta type, 0 for other events
  std::string_view data;  // meta or SysEx data after its length; empty for channel events
};

namespace detail {

// A variable-length number of at most 4 bytes; false when it runs past end or
// goes on longer.
inline bool readVlq(const unsigned char*& p, const unsigned char* end, std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (p == end) return false;
    unsigned char b = *p++;
    value = value << 7 | (b & 0x7Fu);
    if (!(b & 0x80)) return true;
  }
  return false;
}

}  // namespace detail

// Calls onEvent(const Event&) for every event of a track body, End of Track
// included, and stops after it or when onEvent returns false. Returns false
// at an event that cannot be decoded (a data byte with no running status, a
// length past the body, an overlong number, a status byte that has no place
// in a file).
template <class OnEvent>
bool forEachEvent(std::string_view body, OnEvent&& onEvent) {
  const auto* p = reinterpret_cast<const unsigned char*>(body.data());
  const auto* end = p + body.size();
  std::uint8_t running = 0;
  while (p != end) {
    std::uint32_t delta;
    if (!detail::readVlq(p, end, delta) || p == end) return false;
    std::uint8_t status = *p;
    if (status & 0x80) {
      ++p;
    } else if (running) {
      status = running;
    } else {
      return false;
    }
    if (status < 0xF0) {
      running = status;
      std::size_t size = (status & 0xE0) == 0xC0 ? 1 : 2;  // Cx and Dx take one data byte
      if (static_cast<std::size_t>(end - p) < size) return false;
      p += size;
      if (!onEvent(Event{status, 0, {}})) break;
      continue;
    }
    std::uint8_t kind = 0;
    if (status == 0xFF) {
      if (p == end) return false;
      kind = *p++;
    } else if (status != 0xF0 && status != 0xF7) {
      return false;
    }
    std::uint32_t length;
    if (!detail::readVlq(p, end, length) || static_cast<std::size_t>(end - p) < length) {
      return false;
    }
    std::string_view data(reinterpret_cast<const char*>(p), length);
    p += length;
    if (!onEvent(Event{status, kind, data})) break;
    if (status == 0xFF && kind == 0x2F) break;  // End of Track
  }
  return true;
}

}  // namespace bare
