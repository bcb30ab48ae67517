#include "midifile/smf_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

namespace kelvaro {
namespace {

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

// Growth of an edit's event in bytes (negative when it shrinks).
std::int64_t growth(const SysExEdit& e) {
  const std::size_t newSize = encodeVarLen(static_cast<std::uint32_t>(e.data.size())).size() +
                              e.data.size();
  return static_cast<std::int64_t>(newSize) -
         static_cast<std::int64_t>(e.dataEnd - e.lengthOffset);
}

}  // namespace

void WriteSmf(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
              const SysExEdits& edits, const ByteSink& sink) {
  std::int64_t smfGrowth = 0;
  for (const auto& [at, edit] : edits) smfGrowth += growth(edit);

  std::size_t pos = 0;
  auto copyTo = [&](std::size_t until) {
    if (until > pos) sink(data + pos, until - pos);
    pos = std::max(pos, until);
  };

  // A RIFF wrapper gets its sizes right; its data chunk keeps an even size
  // with a pad byte, as RIFF wants.
  bool padAfterSmf = false;
  if (layout.riff) {
    const std::size_t oldSmfSize = layout.smfEnd - layout.smfBegin;
    const std::size_t newSmfSize = static_cast<std::size_t>(static_cast<std::int64_t>(oldSmfSize) + smfGrowth);
    padAfterSmf = newSmfSize % 2 == 1;
    std::vector<std::uint8_t> head(data, data + layout.smfBegin);
    if (smfGrowth != 0) {
      const std::int64_t padChange = int(padAfterSmf) - int(layout.riff->hasPadByte);
      std::uint32_t riffSize = static_cast<std::uint32_t>(
          data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24);
      riffSize = static_cast<std::uint32_t>(riffSize + smfGrowth + padChange);
      putLE32(head.data() + 4, riffSize);
      putLE32(head.data() + layout.riff->dataSizeOffset, static_cast<std::uint32_t>(newSmfSize));
    } else {
      padAfterSmf = layout.riff->hasPadByte;
    }
    sink(head.data(), head.size());
    pos = layout.smfBegin;
  }

  auto edit = edits.begin();
  for (const ChunkSpan& chunk : layout.tracks) {  // only SysEx in tracks can change
    if (edit == edits.end()) break;
    if (edit->first >= chunk.dataEnd) continue;
    std::int64_t chunkGrowth = 0;
    for (auto e = edit; e != edits.end() && e->first < chunk.dataEnd; ++e) chunkGrowth += growth(e->second);
    copyTo(chunk.headerOffset + 4);
    std::uint8_t length[4];
    putBE32(length, static_cast<std::uint32_t>(chunk.declaredLength + chunkGrowth));
    sink(length, 4);
    pos += 4;
    for (; edit != edits.end() && edit->first < chunk.dataEnd; ++edit) {
      const SysExEdit& e = edit->second;
      copyTo(e.lengthOffset);
      const std::string len = encodeVarLen(static_cast<std::uint32_t>(e.data.size()));
      sink(reinterpret_cast<const std::uint8_t*>(len.data()), len.size());
      sink(reinterpret_cast<const std::uint8_t*>(e.data.data()), e.data.size());
      pos = e.dataEnd;
    }
  }
  copyTo(layout.smfEnd);

  if (layout.riff) {
    if (layout.riff->hasPadByte) ++pos;  // the old pad byte is replaced below
    if (padAfterSmf) {
      const std::uint8_t pad = layout.riff->hasPadByte ? data[layout.smfEnd] : 0;
      sink(&pad, 1);
    }
  }
  copyTo(size);
}

std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               const std::function<void(const ByteSink&)>& produce) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(target, ec)) return std::string("it is a folder");

  std::random_device random;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const fs::path temp =
      folder / ("." + target.filename().string() + ".kelvaro-" + std::to_string(random()) + ".tmp");

  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  if (!out) return std::string(std::strerror(errno ? errno : EIO));
  errno = 0;
  produce([&out](const std::uint8_t* bytes, std::size_t count) {
    out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  });
  out.flush();
  const bool written = static_cast<bool>(out);
  const int writeErrno = errno;
  out.close();
  if (!written || out.fail()) {
    fs::remove(temp, ec);
    return std::string(std::strerror(writeErrno ? writeErrno : EIO));
  }
  // A file written over keeps its permissions.
  const auto existing = fs::status(target, ec);
  if (!ec && fs::exists(existing)) fs::permissions(temp, existing.permissions(), ec);
  fs::rename(temp, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return ec.message();
  }
  return std::nullopt;
}

}  // namespace kelvaro
