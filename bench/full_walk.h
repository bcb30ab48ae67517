// The two full walks the benchmarks compare: every message of every track of
// a file, once through MidiFileComponent and once through the bare decode
// loop. Both start from the file on disk and read the same facts (status,
// meta type, meta text or SysEx data), so their totals must agree.
#pragma once

#include <cstdint>
#include <filesystem>

namespace kelvaro_bench {

struct WalkTotals {
  std::int64_t tracks = 0;
  std::int64_t messages = 0;
  std::int64_t largestTrack = 0;  // messages of the largest track
  std::int64_t sysex = 0;
  std::int64_t metaTextBytes = 0;
  std::int64_t sysexBytes = 0;
  std::uint64_t statusSum = 0;  // status and meta type of every message, summed

  bool operator==(const WalkTotals&) const = default;
};

// Open; per track CurrentTrack and MessageCount; per message CurrentMessage,
// StatusByte, MetaKind, and MetaText or SysExData where they apply; close.
// Throws kelvaro::MidiFileError as the component does.
WalkTotals walkWithComponent(const std::filesystem::path& file);

// Reads the file and steps over every event with the bare decoder. Throws
// std::runtime_error for a file it cannot read or decode.
WalkTotals walkBare(const std::filesystem::path& file);

}  // namespace kelvaro_bench
