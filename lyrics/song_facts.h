// What a song's timed lyrics need beyond its lines, read in one walk over
// every message of the open file: its tempo map, how many syllables its
// lyric events and its karaoke text events hold (a .kar file often holds the
// song both ways), its karaoke information lines ("@T" title and artist,
// "@L" language), its first track name and when its last track ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midifile/midi_file_component.h"
#include "midifile/tempo_map.h"

namespace kelvaro {

// Which events give the lines: both, as the lyrics window shows them, one
// kind alone, or the kind one copy of the song is in (SongFacts::songSource).
enum class LyricSource { Both, LyricEvents, TextEvents, Song };

struct SongFacts {
  TempoMap tempo{1, 0, {}};
  std::size_t lyricSyllables = 0;  // lyric events that add characters
  std::size_t textSyllables = 0;   // text events that add characters (not "@" lines)
  bool karaokeFile = false;        // a text event "@KMIDI KARAOKE FILE"
  // Text of the "@T" lines (title, artist, ...) and of the first "@L" line,
  // as the file holds them, without the mark.
  std::vector<std::string> titleLines;
  std::optional<std::string> language;
  std::optional<std::string> firstTrackName;  // as the file holds it
  std::int64_t endMicros = 0;                 // when the track that ends last ends

  // The events one copy of the song is in: the karaoke text events of a file
  // marked as a karaoke file, else the kind with more syllables (lyric
  // events on a tie).
  LyricSource songSource() const;
};

// Walks every track of mf1's open file. A failure of the component
// propagates.
SongFacts ReadSongFacts(MidiFileComponent& mf1);

}  // namespace kelvaro
