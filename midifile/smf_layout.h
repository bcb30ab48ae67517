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

// An MTrk chunk. Offsets fit in 32 bits: files of 4 GiB or more are refused.
// Kept small, as files of thousands of tracks hold one per track; other
// chunks are not recorded, as they are written back as they were read.
struct ChunkSpan {
  std::uint32_t headerOffset = 0;  // the 4-byte type
  std::uint32_t dataEnd = 0;       // dataBegin() + declared, clipped to the data present
  std::uint32_t declaredLength = 0;
  std::size_t dataBegin() const { return std::size_t{headerOffset} + 8; }
};

struct RiffWrapper {
  std::size_t dataSizeOffset = 0;  // the RMID "data" chunk's little-endian size
  bool hasPadByte = false;         // a pad byte follows an odd-sized data chunk
};

struct SmfLayout {
  std::uint16_t format = 0;
  std::uint16_t division = 0;
  std::size_t smfBegin = 0;       // "MThd"
  std::size_t smfEnd = 0;         // end of the SMF bytes (the RIFF data chunk's end, or the file's)
  std::vector<ChunkSpan> tracks;  // the MTrk chunks, in file order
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

// The bytes at a file's start that tell whether it can be a MIDI file at all:
// "MThd", or "RIFF", a size and "RMID".
inline constexpr std::size_t kSmfStartSize = 12;

// Given a file's first kSmfStartSize bytes (or all of it, when shorter), the
// error ReadSmfLayout gives for the whole file when it cannot be a MIDI file
// whatever follows; nullopt when it may be one. Lets a large file that is no
// MIDI file be refused before it is read whole.
std::optional<LayoutError> NotMidiByItsStart(const std::uint8_t* start, std::size_t size);

}  // namespace kelvaro
