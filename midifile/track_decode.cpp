#include "midifile/track_decode.h"

#include <cstdio>

namespace kelvaro {

namespace track_decode {

const char* VarLenProblem(ByteCursor::VarLen r) {
  return r == ByteCursor::VarLen::TooLong ? "is longer than 4 bytes"
                                          : "runs past the end of the track";
}

std::string HexByte(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

void DescribeBadLength(TrackDecodeError& error, std::size_t lengthAt, const char* what,
                       ByteCursor::VarLen r, std::uint32_t length, std::size_t remaining) {
  if (r != ByteCursor::VarLen::Ok) {
    error = {lengthAt, std::string("the length of a ") + what + " " + VarLenProblem(r)};
  } else {
    error = {lengthAt, std::string("a ") + what + " declares " + std::to_string(length) +
                           " bytes but only " + std::to_string(remaining) + " remain in the track"};
  }
}

}  // namespace track_decode

}  // namespace kelvaro
