#include "midifile/smf_writer.h"

#include <algorithm>

namespace kelvaro {
namespace {

constexpr std::uint64_t kMaxChunkLength = 0xFFFFFFFF;
constexpr std::size_t kRiffHeaderSize = 8;  // "RIFF" and its size

std::string encodeVarLen(std::uint32_t value) {
  std::string out(1, static_cast<char>(value & 0x7F));
  while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
  return out;
}

void putBE32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v >> 24);
  out[1] = static_cast<std::uint8_t>(v >> 16);
  out[2] = static_cast<std::uint8_t>(v >> 8);
  out[3] = static_cast<std::uint8_t>(v);
}

void putLE32(std::uint8_t* out, std::uint32_t v) {
  out[0] = static_cast<std::uint8_t>(v);
  out[1] = static_cast<std::uint8_t>(v >> 8);
  out[2] = static_cast<std::uint8_t>(v >> 16);
  out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t getLE32(const std::uint8_t* in) {
  return in[0] | in[1] << 8 | in[2] << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// Growth of an edit's event in bytes (negative when it shrinks).
std::int64_t growth(const SysExEdit& e) {
  const std::size_t newSize =
      encodeVarLen(static_cast<std::uint32_t>(e.data.size())).size() + e.data.size();
  return static_cast<std::int64_t>(newSize) - static_cast<std::int64_t>(e.dataEnd - e.lengthOffset);
}

PlannedSmfWrite tooLong(const std::string& what, std::int64_t length) {
  return {std::nullopt, what + " would be " + std::to_string(length) +
                            " bytes long, more than the " + std::to_string(kMaxChunkLength) +
                            " bytes a chunk length can hold"};
}

}  // namespace

PlannedSmfWrite PlanSmfWrite(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
                             const SysExEdits& edits) {
  SmfWritePlan plan;
  std::int64_t smfGrowth = 0;
  auto edit = edits.begin();
  for (std::size_t i = 0; i < layout.tracks.size() && edit != edits.end(); ++i) {
    const ChunkSpan& chunk = layout.tracks[i];
    if (edit->first >= chunk.dataEnd) continue;  // only SysEx in tracks can change
    std::int64_t chunkGrowth = 0;
    for (; edit != edits.end() && edit->first < chunk.dataEnd; ++edit)
      chunkGrowth += growth(edit->second);
    const std::int64_t length =
        static_cast<std::int64_t>(chunk.dataEnd - chunk.dataBegin()) + chunkGrowth;
    if (length > static_cast<std::int64_t>(kMaxChunkLength))
      return tooLong("track " + std::to_string(i + 1), length);
    plan.trackLengths.emplace_back(i, static_cast<std::uint32_t>(length));
    smfGrowth += chunkGrowth;
  }

  if (layout.riff) {
    plan.padAfterSmf = layout.riff->hasPadByte;
    if (!edits.empty()) {
      // RIFF wants an even-sized data chunk: a pad byte follows an odd one.
      const std::int64_t smfSize =
          static_cast<std::int64_t>(layout.smfEnd - layout.smfBegin) + smfGrowth;
      if (smfSize > static_cast<std::int64_t>(kMaxChunkLength))
        return tooLong("the RIFF data chunk", smfSize);
      plan.padAfterSmf = smfSize % 2 == 1;
      // The RIFF chunk as present: to its declared end or the end of the file,
      // whichever comes first, and at least over the data chunk.
      const std::size_t oldDataEnd = layout.smfEnd + (layout.riff->hasPadByte ? 1 : 0);
      const std::size_t oldRiffEnd =
          std::max(std::min<std::size_t>(kRiffHeaderSize + getLE32(data + 4), size), oldDataEnd);
      const std::int64_t riffSize = static_cast<std::int64_t>(oldRiffEnd - kRiffHeaderSize) +
                                    smfGrowth + int(plan.padAfterSmf) -
                                    int(layout.riff->hasPadByte);
      if (riffSize > static_cast<std::int64_t>(kMaxChunkLength))
        return tooLong("the RIFF chunk", riffSize);
      plan.rewritesRiff = true;
      plan.riffSize = static_cast<std::uint32_t>(riffSize);
      plan.riffDataSize = static_cast<std::uint32_t>(smfSize);
    }
  }
  return {std::move(plan), {}};
}

void WriteSmf(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
              const SysExEdits& edits, const SmfWritePlan& plan, const ByteSink& sink) {
  std::size_t pos = 0;
  auto copyTo = [&](std::size_t until) {
    if (until > pos) sink(data + pos, until - pos);
    pos = std::max(pos, until);
  };

  if (plan.rewritesRiff) {
    std::string head(reinterpret_cast<const char*>(data), layout.smfBegin);
    auto* headBytes = reinterpret_cast<std::uint8_t*>(head.data());
    putLE32(headBytes + 4, plan.riffSize);
    putLE32(headBytes + layout.riff->dataSizeOffset, plan.riffDataSize);
    sink(headBytes, head.size());
    pos = layout.smfBegin;
  }

  auto edit = edits.begin();
  for (const auto& [index, length] : plan.trackLengths) {
    const ChunkSpan& chunk = layout.tracks[index];
    copyTo(chunk.headerOffset + 4);
    std::uint8_t lengthBytes[4];
    putBE32(lengthBytes, length);
    sink(lengthBytes, 4);
    pos += 4;
    for (; edit != edits.end() && edit->first < chunk.dataEnd; ++edit) {
      const SysExEdit& e = edit->second;
      copyTo(e.lengthOffset);
      const std::string varLen = encodeVarLen(static_cast<std::uint32_t>(e.data.size()));
      sink(reinterpret_cast<const std::uint8_t*>(varLen.data()), varLen.size());
      sink(reinterpret_cast<const std::uint8_t*>(e.data.data()), e.data.size());
      pos = e.dataEnd;
    }
  }
  copyTo(layout.smfEnd);

  if (layout.riff) {
    if (layout.riff->hasPadByte) ++pos;  // the old pad byte is replaced below
    if (plan.padAfterSmf) {
      const std::uint8_t pad = layout.riff->hasPadByte ? data[layout.smfEnd] : 0;
      sink(&pad, 1);
    }
  }
  copyTo(size);
}

}  // namespace kelvaro
