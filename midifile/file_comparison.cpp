#include "midifile/file_comparison.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace kelvaro {
namespace {

// The writer hands over whole unchanged runs of the file at once.
constexpr std::size_t kPiece = std::size_t{1} << 16;

}  // namespace

FileAtPath CompareFileAtPath(const std::filesystem::path& path,
                             const std::function<void(const ByteSink&)>& produce) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(status)) return FileAtPath::Absent;
  const auto target = std::filesystem::status(path, ec);
  // A link that leads nowhere is a name taken by something other than the copy.
  if (ec) return FileAtPath::OtherContent;
  if (std::filesystem::is_directory(target)) return FileAtPath::Folder;
  if (!std::filesystem::is_regular_file(target)) return FileAtPath::NotAFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return FileAtPath::OtherContent;

  bool same = true;
  std::vector<char> piece(kPiece);
  produce([&](const std::uint8_t* bytes, std::size_t count) {
    while (same && count > 0) {
      const std::size_t n = std::min(count, kPiece);
      in.read(piece.data(), static_cast<std::streamsize>(n));
      same = static_cast<std::size_t>(in.gcount()) == n && std::memcmp(piece.data(), bytes, n) == 0;
      bytes += n;
      count -= n;
    }
  });
  // The file must end where the produced bytes end.
  if (same) same = in.peek() == std::ifstream::traits_type::eof() && !in.bad();
  return same ? FileAtPath::SameBytes : FileAtPath::OtherContent;
}

}  // namespace kelvaro
