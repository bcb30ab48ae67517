// The lyrics extraction: a song's lyrics assembled from lyric meta events
// (type 5, CR ends a line, LF adds an empty line) and text meta events
// (type 1, karaoke style: "/" ends a line, "\" starts a paragraph, "@" ends
// the event), every line indented by ten spaces.
#pragma once

#include <string_view>

#include "lyrics/lyrics_window.h"
#include "midifile/midi_file_component.h"

namespace kelvaro {

// Appends CR LF, ten spaces and the line to the lyrics text.
void AddLyricLine(LyricsWindow& window, std::string_view line);

// Reads the file named by mf1's FilePath into the window's caption and text.
// Does nothing when FilePath is empty. A failure ends the extraction where it
// stands: the exception propagates, the lines added so far stay, and mf1 stays
// open.
void ShowLyrics(MidiFileComponent& mf1, LyricsWindow& window);

}  // namespace kelvaro
