// A song's lyrics with their times, as synchronized-lyrics files (LRC) want
// them: the lines the lyrics window shows, from one copy of the song (a .kar
// file often holds it both as lyric events and as karaoke text events), each
// with the time of its first syllable and its syllables with theirs, in time
// order and read into UTF-8 in the encoding the window reads the file in; a
// paragraph's break is an empty line of its own (none before the first
// words). With the tags LRC files carry.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/text_encoding.h"

namespace kelvaro {

// Lyrics that cannot be timed or saved, said in a message that names the
// file.
class LyricsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TimedSyllable {
  std::int64_t micros = 0;
  std::string text;  // UTF-8
};

struct TimedLine {
  std::int64_t micros = 0;
  std::vector<TimedSyllable> syllables;  // none for an empty line
  std::string text() const;              // the syllables joined
};

struct TimedLyrics {
  std::vector<TimedLine> lines;
  // UTF-8, absent when the file does not say: "@T" lines (title, then
  // artist) or else the first track name; the first "@L" line.
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> language;
  std::int64_t lengthMicros = 0;  // when the last track ends
};

// Where the song comes from and how its text reads.
struct SongSource {
  std::filesystem::path path;
  // The encoding its text is read in; none for the guess from its text, as
  // the windows make it.
  std::optional<TextEncoding> encoding;
  // Bytes read in place of the file at path, which still names them in
  // messages (a file that arrives on standard input).
  std::optional<std::string> bytes;
};

// Reads the song. Throws MidiFileError when the file cannot be read, and
// LyricsError when its time division gives ticks no length. No lyrics give
// no lines.
TimedLyrics ReadTimedLyrics(const SongSource& song);

}  // namespace kelvaro
