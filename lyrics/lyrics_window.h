// What the lyrics extraction needs from the window that shows the lyrics. The
// same extraction serves the lyrics window, the command line and the tests.
//
// The text is the file's bytes, one character per byte, which a window
// decodes for display, and the program's own text, UTF-8, which the
// extraction hands over apart. The caption is the program's own, UTF-8.
// Lines are separated by CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/encoding_guess.h"
#include "text/own_text.h"
#include "text/utf16_text.h"

namespace kelvaro {

// Where a syllable (the characters one lyric or text event adds to a line)
// starts in the line's bytes, and when it is sung: its event's track and
// ticks since the track's start, and its time when the tempo map is known
// (0 otherwise).
struct SyllableStart {
  std::size_t offset = 0;
  std::int64_t micros = 0;
  int track = 0;
  std::uint64_t tick = 0;
};

// A lyric line with its time: that of its first syllable, or for a line that
// has none (an empty line, a paragraph's break) that of the event that made
// it, as the track and tick it comes from and, when the tempo map is known,
// in microseconds (0 otherwise). Valid during the call only.
struct TimedLyricLine {
  std::string_view bytes;
  std::int64_t micros = 0;
  std::span<const SyllableStart> syllables;
  int track = 0;
  std::uint64_t tick = 0;
};

class LyricsWindow {
 public:
  virtual ~LyricsWindow() = default;
  // The encoding the window shows the open file's text in, asked with the
  // file's bytes at the first lyric or text event with bytes outside ASCII or
  // an encoding tag, before its line is added (never for a file whose text is
  // ASCII: ASCII reads the same in every encoding): the guess from the
  // file's text unless the window was told otherwise. In a two-byte encoding
  // the break characters are read on characters, never on a character's
  // second byte. Clearing the lyrics forgets it.
  virtual TextEncoding fileEncoding(std::string_view fileBytes) {
    return GuessFileEncoding(fileBytes);
  }
  virtual void setCaption(std::string_view utf8) = 0;
  // Replaces the lyrics text by the empty string.
  virtual void clearLyrics() = 0;
  // Appends bytes to the lyrics text. Costs time in proportion to the bytes.
  virtual void appendLyrics(std::string_view bytes) = 0;
  // Appends the program's own text (the line naming the file, the header
  // lines), in pieces of whole characters: it reads as UTF-8 whatever the
  // file's encoding. A window that keeps bytes keeps it marked among them.
  virtual void appendOwnLyrics(std::string_view utf8) { appendLyrics(OwnText(utf8)); }
  // Appends text the extraction decoded itself (an event written in UTF-16),
  // UTF-8: it reads as it is whatever the file's encoding. A window that
  // keeps bytes keeps it marked among them.
  virtual void appendDecodedLyrics(std::string_view utf8) { appendLyrics(MarkedUtf8(utf8)); }
  // Told, when the extraction was asked for times, just before each lyric
  // line is added, of that line and its time; text read from UTF-16 is
  // marked UTF-8 in the line's bytes.
  virtual void timedLine(const TimedLyricLine&) {}
  // Shows the window without waiting (modeless).
  virtual void showWindow() = 0;
  // Lets the user interface process its pending events.
  virtual void yield() = 0;
};

}  // namespace kelvaro
