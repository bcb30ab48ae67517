// The encoding of a MIDI file's text, guessed once per file from all the text
// it shows together: track names, lyrics and text events.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace kelvaro {

// The shown text of a file's meta events that needs guessing.
struct FileText {
  // Events that are not valid UTF-8, whole, each followed by "\n", up to a
  // limit: enough to guess from, and a fixed cost however long the file.
  std::string sample;
  // Every event seen is valid UTF-8 (ASCII included). Tagged events and
  // UTF-16 events are left out: they name their encoding.
  bool allUtf8 = true;
};

// "{@LATIN}" (Windows-1252) or "{@JP}" (Shift-JIS) at the start of a text or
// lyric event names the encoding of the text after it; the tag is not shown.
struct EncodingTag {
  std::size_t length = 0;  // 0: no tag
  const TextEncoding* encoding = nullptr;
};
EncodingTag FindEncodingTag(std::string_view text);

// Whether an event's text may read differently from ASCII: bytes outside
// ASCII, a NUL (UTF-16 text), or an encoding tag. Text that does not is shown
// as it is, and never needs the file's encoding.
bool NeedsEncoding(std::string_view text);

// The shown text of the meta events in a file's bytes, found by a pass over
// all of them: an FF followed by a type from 1 to 7 and a length that fits;
// track names (3), lyrics (5) and text events (1) but those that begin with
// "@", which the lyrics do not show, are kept. Data
// bytes of channel and SysEx messages stay below 0x80, so FF is rare outside
// status positions; the odd false find, inside a delta time, is told apart by
// the control bytes it takes in.
FileText GatherFileText(std::string_view fileBytes);

// The encoding of the text: UTF-8 when it is all valid UTF-8 (so a file
// whose only text outside ASCII is tagged reads each tagged event into
// UTF-8, whatever its tag). Otherwise the encoding, among those that read the
// text cleanly, whose reading costs least (reading_likelihood.h): how common
// the encoding is in MIDI files, how likely its characters and their pairs
// are in the languages it writes, the oddities of its words, less uchardet's
// voice, which weighs more the more text it saw; of equal costs the commoner
// encoding. Only encodings that iconv and Windows both read are chosen, so
// every system shows the same. Windows-1252 when none reads cleanly.
TextEncoding GuessTextEncoding(const FileText& text);

// The names of the encodings the guess may choose.
std::span<const std::string_view> EncodingsTheGuessMayChoose();

inline TextEncoding GuessFileEncoding(std::string_view fileBytes) {
  return GuessTextEncoding(GatherFileText(fileBytes));
}

}  // namespace kelvaro
