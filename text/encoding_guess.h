// The encoding of a MIDI file's text, guessed once per file from all its text
// meta events (types 1 to 7) together.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace kelvaro {

// The text of a file's meta events that needs guessing.
struct FileText {
  // Events that are not valid UTF-8, whole, each followed by "\n", up to a
  // limit: enough to guess from, and a fixed cost however long the file.
  std::string sample;
  // Every event seen is valid UTF-8 (ASCII included). Tagged events are
  // left out: the tag names their encoding.
  bool allUtf8 = true;
};

// "{@LATIN}" (Windows-1252) or "{@JP}" (Shift-JIS) at the start of a text or
// lyric event names the encoding of the text after it; the tag is not shown.
struct EncodingTag {
  std::size_t length = 0;  // 0: no tag
  const TextEncoding* encoding = nullptr;
};
EncodingTag FindEncodingTag(std::string_view text);

// The text of the meta events in a file's bytes, found by a pass over all of
// them: an FF followed by a type from 1 to 7 and a length that fits. Data
// bytes of channel and SysEx messages stay below 0x80, so FF is rare outside
// status positions; the odd false find, inside a delta time, is told apart by
// the control bytes it takes in.
FileText GatherFileText(std::string_view fileBytes);

// The encoding of the text: UTF-8 when it is all valid UTF-8 (so a file
// whose only text outside ASCII is tagged reads each tagged event into
// UTF-8, whatever its tag); otherwise the
// detector's answer when it reads the text cleanly (and, for a Latin answer,
// when the text does not read as Windows-1252), or a better second guess
// from the events one by one; Windows-1252 when nothing fits.
TextEncoding GuessTextEncoding(const FileText& text);

inline TextEncoding GuessFileEncoding(std::string_view fileBytes) {
  return GuessTextEncoding(GatherFileText(fileBytes));
}

}  // namespace kelvaro
