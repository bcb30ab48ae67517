// Where things are in a Standard MIDI File: the header's words and the span
// of every chunk, found without decoding any track. A RIFF RMID wrapper is
// looked through. Lenient where players are: a header longer than 6 bytes, a
// last chunk whose length runs past the end of the file (it ends at the end of
// the file), and bytes after the last chunk (kept, not a chunk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

struct ChunkSpan {
  std::size_t headerOffset = 0;    // the 4-byte type
  std::size_t dataBegin = 0;       // after the 4-byte length
  std::size_t dataEnd = 0;         // dataBegin + declared, clipped to the data present
  std::uint32_t declaredLength = 0;
  bool isTrack = false;            // an MTrk chunk
};

struct RiffWrapper {
  std::size_t dataSizeOffset = 0;  // the RMID "data" chunk's little-endian size
  bool hasPadByte = false;         // a pad byte follows an odd-sized data chunk
};

struct SmfLayout {
  std::uint16_t format = 0;
  std::uint16_t declaredTrackCount = 0;
  std::uint16_t division = 0;
  std::size_t smfBegin = 0;  // "MThd"
  std::size_t smfEnd = 0;    // end of the SMF bytes (the RIFF data chunk's end, or the file's)
  std::vector<ChunkSpan> chunks;  // every chunk after the header, in file order
  std::vector<std::size_t> tracks;  // indices into chunks of the MTrk chunks
  std::optional<RiffWrapper> riff;
};

struct LayoutError {
  enum class Kind { NotMidi, HeaderTruncated } kind;
  std::string cause;
};

// Either the layout or why the bytes are not a readable MIDI file.
struct LayoutResult {
  std::optional<SmfLayout> layout;
  std::optional<LayoutError> error;
};

LayoutResult ReadSmfLayout(const std::uint8_t* data, std::size_t size);

}  // namespace kelvaro
