// Lossless writing: the file goes out byte for byte as it was read, except the
// SysEx messages whose data was replaced (their length and data, their chunk's
// length, and a RIFF wrapper's sizes and pad byte).
//
// Every length written is counted from the bytes that go out: the chunk's
// bytes present plus the change, never its declared length plus the change,
// so a chunk read leniently to the end of the file gets its true length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "midifile/smf_layout.h"

namespace kelvaro {

struct SysExEdit {
  std::size_t lengthOffset = 0;  // the original variable-length length
  std::size_t dataEnd = 0;       // end of the original data
  std::string data;              // the new data, written after a fresh length
};

// Keyed by the file offset of the edited event's F0 byte.
using SysExEdits = std::map<std::size_t, SysExEdit>;

using ByteSink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

// The lengths the edits give: those of the MTrk chunks holding an edit, and
// the RIFF wrapper's sizes when it holds one.
struct SmfWritePlan {
  std::vector<std::pair<std::size_t, std::uint32_t>> trackLengths;  // index in layout.tracks
  bool rewritesRiff = false;
  std::uint32_t riffSize = 0;
  std::uint32_t riffDataSize = 0;
  bool padAfterSmf = false;  // a RIFF pad byte follows the SMF bytes
};

// The plan, or why the file cannot be written: a length that does not fit in
// the 32 bits a chunk has for it (the cause names the track or the RIFF chunk).
struct PlannedSmfWrite {
  std::optional<SmfWritePlan> plan;
  std::string cause;
};

PlannedSmfWrite PlanSmfWrite(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
                             const SysExEdits& edits);

// Streams the file, edits applied as planned, into sink.
void WriteSmf(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
              const SysExEdits& edits, const SmfWritePlan& plan, const ByteSink& sink);

}  // namespace kelvaro
