// Seeded generator of large, realistic Standard MIDI Files for benchmarks.
//
// A format 1 file at 480 ticks a quarter: a tempo track (name, time and key
// signatures, tempo changes, markers, copyright) followed by instrument
// tracks (name, instrument name, program, controllers, notes with running
// status and note-offs as zero-velocity note-ons or as 80 events, pitch
// bends). The first instrument track carries a MIDI port event and the
// common resets (GM, GS, XG); SysEx messages of assorted sizes, lyric and
// karaoke text events are spread over the instrument tracks.
//
// The same options and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <ostream>

namespace kelvaro_bench {

struct GeneratorOptions {
  std::uint64_t events = 30'000;  // events in the whole file, End of Track included
  int tracks = 20;                // MTrk chunks, the tempo track included
  std::uint64_t sysex = 20;       // F0 messages among the events
  // Lyric and karaoke text events added to the first instrument track, on top
  // of the few it has anyway: a karaoke file as heavy as the lyrics window
  // can meet.
  std::uint64_t lyrics = 0;
  std::uint64_t seed = 1;
};

struct GeneratedFacts {
  std::uint64_t events = 0;
  std::uint64_t sysex = 0;
  std::uint64_t largestTrackEvents = 0;
  std::uint64_t bytes = 0;
};

// Writes the file to out. Raises events where the tracks and SysEx asked for
// need more.
GeneratedFacts generateSmf(const GeneratorOptions& options, std::ostream& out);

}  // namespace kelvaro_bench
