// Timed lyrics as the text of an LRC file: tags, then one line a lyric line,
// "[mm:ss.xx]" before it (minutes run past 99 when they must). Enhanced LRC
// adds "<mm:ss.xx>" before each syllable, for word-by-word highlighting.
// UTF-8, lines ended by "\n".
#pragma once

#include <cstdint>
#include <string>

#include "lyrics/timed_lyrics.h"

namespace kelvaro {

enum class LrcForm { Lrc, EnhancedLrc };

// "mm:ss.xx", to the nearest hundredth of a second.
std::string LrcTime(std::int64_t micros);

// [ti:], [ar:], [la:] when the song has them, [length:mm:ss], [re:] naming
// this program, then the lines.
std::string LrcText(const TimedLyrics& lyrics, LrcForm form);

}  // namespace kelvaro
