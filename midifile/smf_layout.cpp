#include "midifile/smf_layout.h"

#include <algorithm>

#include "midifile/byte_cursor.h"

namespace kelvaro {
namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kMinHeaderLength = 6;

LayoutResult notMidi(std::string cause) {
  return {std::nullopt, LayoutError{LayoutError::Kind::NotMidi, std::move(cause)}};
}
LayoutResult headerTruncated(std::string cause) {
  return {std::nullopt, LayoutError{LayoutError::Kind::HeaderTruncated, std::move(cause)}};
}

// Chunk types are four printable ASCII characters; anything else after the
// last chunk is padding or garbage that is kept but not read.
bool looksLikeChunkType(const std::uint8_t* p) {
  return std::all_of(p, p + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

// Finds the SMF inside a RIFF RMID file: the payload of its "data" chunk.
LayoutResult locateRiffData(const std::uint8_t* data, std::size_t size, RiffWrapper& riff,
                            std::size_t& smfBegin, std::size_t& smfEnd) {
  ByteCursor c(data, 0, size);
  std::uint32_t riffSize = 0;
  c.skip(4);
  if (!c.readLE32(riffSize) || !c.startsWith("RMID"))
    return notMidi("it is a RIFF file but not an RMID MIDI file");
  c.skip(4);
  while (c.remaining() >= kChunkHeaderSize) {
    const bool isData = c.startsWith("data");
    c.skip(4);
    const std::size_t sizeOffset = c.position();
    std::uint32_t chunkSize = 0;
    c.readLE32(chunkSize);
    if (isData) {
      riff.dataSizeOffset = sizeOffset;
      smfBegin = c.position();
      smfEnd = smfBegin + std::min<std::size_t>(chunkSize, c.remaining());
      riff.hasPadByte = chunkSize % 2 == 1 && smfEnd < size && smfEnd == smfBegin + chunkSize;
      return {};
    }
    const std::size_t padded = std::size_t{chunkSize} + (chunkSize & 1u);
    if (padded > c.remaining()) break;
    c.skip(padded);
  }
  return notMidi("it is a RIFF RMID file without a MIDI data chunk");
}

}  // namespace

LayoutResult ReadSmfLayout(const std::uint8_t* data, std::size_t size) {
  SmfLayout layout;
  layout.smfEnd = size;
  ByteCursor probe(data, 0, size);
  if (probe.startsWith("RIFF")) {
    RiffWrapper riff;
    LayoutResult located = locateRiffData(data, size, riff, layout.smfBegin, layout.smfEnd);
    if (located.error) return located;
    layout.riff = riff;
  }

  ByteCursor c(data, layout.smfBegin, layout.smfEnd);
  if (!c.startsWith("MThd")) {
    if (size == 0) return notMidi("the file is empty");
    return notMidi("it does not start with an \"MThd\" header chunk");
  }
  c.skip(4);
  std::uint32_t headerLength = 0;
  if (!c.readBE32(headerLength) || c.remaining() < kMinHeaderLength)
    return headerTruncated("the header chunk is cut short (" + std::to_string(c.remaining()) +
                           " bytes of header data present, 6 needed)");
  if (headerLength < kMinHeaderLength)
    return headerTruncated("the header chunk declares " + std::to_string(headerLength) +
                           " bytes, 6 are needed");
  if (headerLength > c.remaining())
    return headerTruncated("the header chunk declares " + std::to_string(headerLength) +
                           " bytes but only " + std::to_string(c.remaining()) + " follow");
  const std::size_t headerEnd = c.position() + headerLength;
  c.readBE16(layout.format);
  c.skip(2);  // the header's track count: the tracks are the MTrk chunks present
  c.readBE16(layout.division);
  c.skip(headerEnd - c.position());  // a longer header's extra bytes are kept, not read

  while (c.remaining() >= kChunkHeaderSize) {
    const std::size_t headerOffset = c.position();
    if (!looksLikeChunkType(data + headerOffset)) break;
    const bool isTrack = c.startsWith("MTrk");
    c.skip(4);
    std::uint32_t declaredLength = 0;
    c.readBE32(declaredLength);
    const std::size_t present = std::min<std::size_t>(declaredLength, c.remaining());
    c.skip(present);
    if (isTrack)
      layout.tracks.push_back({static_cast<std::uint32_t>(headerOffset),
                               static_cast<std::uint32_t>(c.position()), declaredLength});
  }
  return {std::move(layout), std::nullopt};
}

std::optional<LayoutError> NotMidiByItsStart(const std::uint8_t* start, std::size_t size) {
  size = std::min(size, kSmfStartSize);
  ByteCursor probe(start, 0, size);
  if (probe.startsWith("MThd")) return std::nullopt;
  if (probe.startsWith("RIFF")) {
    // An RMID file's MIDI data may lie anywhere in it: only its "RMID" is known here.
    ByteCursor form(start, 8, size);
    if (size < kSmfStartSize || form.startsWith("RMID")) return std::nullopt;
  }
  return ReadSmfLayout(start, size).error;
}

}  // namespace kelvaro
