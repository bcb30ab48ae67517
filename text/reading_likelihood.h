// How likely one reading of a MIDI file's bytes is, as the cost of seeing
// it: -ln of the chance that a file in this encoding holds this text. It adds
// how common the encoding is among MIDI and karaoke files (Windows-1252 the
// most) to how likely the reading's characters, and pairs of characters, are
// in the languages the encoding writes (text_statistics.h). Readings of the
// same bytes compare by it: the lower, the likelier.
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace kelvaro {

// Whether the guess knows the encoding's languages: false for an encoding
// outside the ones it may choose.
bool HasLanguageStatistics(const TextEncoding& encoding);

// The cost, in nats, of the reading (UTF-8) of bytes in the encoding;
// infinity once it is past limit, where the count stops.
double ReadingCost(std::string_view utf8, const TextEncoding& encoding,
                   double limit = std::numeric_limits<double>::infinity());

// The language of the encoding's group that explains the reading best
// ("it", "zh-Hans"), for the bench and for tests.
std::string LikeliestLanguage(std::string_view utf8, const TextEncoding& encoding);

// Lower case of the letters the tables hold (Latin, Greek, Cyrillic), the
// same mapping the table generator uses, so no system's case rules differ.
char32_t FoldCase(char32_t c);

}  // namespace kelvaro
