// The lyrics extraction: a song's lyrics assembled from lyric meta events
// (type 5, CR ends a line, LF adds an empty line) and text meta events
// (type 1, karaoke style: "/" ends a line, "\" starts a paragraph, "@" ends
// the event), every line indented by ten spaces.
#pragma once

#include <string_view>
#include <vector>

#include "lyrics/lyrics_window.h"
#include "lyrics/song_facts.h"
#include "midifile/midi_file_component.h"

namespace kelvaro {

// Appends CR LF, ten spaces and the line to the lyrics text.
void AddLyricLine(LyricsWindow& window, std::string_view line);

// Reads the file named by mf1's FilePath into the window's caption and text.
// Does nothing when FilePath is empty. A failure ends the extraction where it
// stands: the exception propagates, the lines added so far stay, and mf1 stays
// open.
void ShowLyrics(MidiFileComponent& mf1, LyricsWindow& window);

// ShowLyrics with times: once the file is open, a first walk reads its song
// facts (the tempo map among them); the extraction then takes the lines from
// source alone (the same lines as the window shows for a file that holds
// only those events) and tells the window each lyric line's time just before
// the line is added (LyricsWindow::timedLine). Without a time division that
// gives ticks a length the lines come untimed. Returns the facts; a failure
// propagates as in ShowLyrics.
SongFacts ShowTimedLyrics(MidiFileComponent& mf1, LyricsWindow& window, LyricSource source);

// What a window needs to place lines announced by their ticks in time: the
// header's words and the tempo events, in the order the walk met them.
struct LyricTicks {
  int format = 1;
  int division = 0;
  std::vector<TempoChange> tempoChanges;
  TempoMap tempoMap() const { return TempoMap(format, division, tempoChanges); }
};

// ShowLyrics in its one walk, each lyric line announced (timedLine) with the
// track and tick it comes from and no time (micros 0), while ticks gathers
// the header's words and the tempo events met: the window places the lines
// in time once the walk is over, also after a failure, as far as it read.
void ShowLyricsWithTicks(MidiFileComponent& mf1, LyricsWindow& window, LyricTicks& ticks);

}  // namespace kelvaro
