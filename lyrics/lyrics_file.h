// A song's lyrics saved as a file of their own: LRC, enhanced LRC or plain
// text. What the lyrics window's "Save Lyrics As..." and the command line's
// --lrc and --elrc write.
#pragma once

#include <filesystem>
#include <string>

#include "lyrics/timed_lyrics.h"
#include "midifile/existing_file.h"

namespace kelvaro {

enum class LyricsFileForm { Lrc, EnhancedLrc, PlainText };

// A song with no lyrics: nothing to save.
class NoLyricsError : public LyricsError {
 public:
  using LyricsError::LyricsError;
};

// The LRC file beside a song: song.kar and song.mid give song.lrc.
std::filesystem::path LrcFileName(const std::filesystem::path& song);

// The file's text, UTF-8 with "\n" line ends. LRC and enhanced LRC hold the
// timed lyric lines (see timed_lyrics.h); plain text holds the lyrics
// window's text as it shows it, header lines and indents included, without
// the empty line it starts with. Throws NoLyricsError naming the file when
// it has no lyrics, and as ReadTimedLyrics when it cannot be read.
std::string LyricsFileText(const SongSource& song, LyricsFileForm form);

// Writes text to target through a temporary file renamed into place, so that
// a failure leaves no partial file; existing says what becomes of a file
// that has the name by then. Throws MidiFileError (write failed) with the
// reason.
void WriteLyricsFile(const std::filesystem::path& target, const std::string& text,
                     ExistingFile existing);

// Both: what a window calls once its user has chosen the form and the file
// (and agreed to replace it, when it exists: ExistingFile::Replace). Nothing
// is written when the song cannot be read or has no lyrics, nor over the
// song itself (LyricsError).
void SaveLyricsFile(const SongSource& song, LyricsFileForm form,
                    const std::filesystem::path& target, ExistingFile existing);

}  // namespace kelvaro
