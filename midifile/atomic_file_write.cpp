#include "midifile/atomic_file_write.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace kelvaro {

std::optional<std::string> WriteFileAtomically(
    const std::filesystem::path& target, const std::function<void(const ByteSink&)>& produce) {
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
