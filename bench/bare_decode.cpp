#include "bench/bare_decode.h"

#include <cstdio>

namespace bare {
namespace {

std::uint32_t be32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
  };
  return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

std::uint32_t le32(std::string_view b, std::size_t at) {
  auto u = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
  };
  return u(3) << 24 | u(2) << 16 | u(1) << 8 | u(0);
}

int be16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]);
}

// The SMF inside "RIFF" size "RMID" followed by chunks, one of them "data".
std::string_view unwrapRmid(std::string_view file) {
  if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "RMID") return file;
  std::size_t at = 12;
  while (file.size() - at >= 8) {
    std::uint32_t size = le32(file, at + 4);
    std::size_t available = file.size() - at - 8;
    if (file.substr(at, 4) == "data")
      return file.substr(at + 8, size < available ? size : available);
    if (size >= available) break;
    at += 8 + size + (size & 1);
  }
  return file;
}

}  // namespace

std::optional<FileBytes> readWholeFile(const char* path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  long size = std::ftell(f.get());
  if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return std::nullopt;
  FileBytes file{std::unique_ptr<char[]>(new char[static_cast<std::size_t>(size) + 1]),
                 static_cast<std::size_t>(size)};
  if (std::fread(file.data.get(), 1, file.size, f.get()) != file.size) return std::nullopt;
  return file;
}

std::optional<SmfLayout> locateTracks(std::string_view file) {
  std::string_view smf = unwrapRmid(file);
  if (smf.size() < 14 || smf.substr(0, 4) != "MThd") return std::nullopt;
  std::uint32_t headerLength = be32(smf, 4);
  if (headerLength < 6 || headerLength > smf.size() - 8) return std::nullopt;
  SmfLayout layout;
  layout.format = be16(smf, 8);
  layout.division = be16(smf, 12);
  std::size_t at = 8 + std::size_t{headerLength};
  while (smf.size() - at >= 8) {
    // A chunk type is four printable characters; anything else is padding.
    for (std::size_t i = 0; i < 4; ++i) {
      if (smf[at + i] < 0x20 || smf[at + i] > 0x7E) return layout;
    }
    std::uint32_t length = be32(smf, at + 4);
    std::size_t available = smf.size() - at - 8;
    std::size_t size = length < available ? length : available;
    if (smf.substr(at, 4) == "MTrk") layout.tracks.push_back(smf.substr(at + 8, size));
    at += 8 + size;
  }
  return layout;
}

}  // namespace bare
