// The file is written under a temporary name in the target's folder, flushed
// to the disk, and renamed over the target; the folder is flushed after the
// rename on POSIX (Windows writes the rename through). A power cut at any
// point leaves either the old file or the new one, never a partial one.
//
// The temporary name is short and of fixed length (".kelvaro-" and six
// letters or digits), so that any name the target itself may have can be
// written, and it is made from the native path (wide on Windows).
#include "midifile/atomic_file_write.h"

#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "midifile/atomic_file_write_platform.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRandomLetters = 6;
constexpr std::size_t kBufferSize = std::size_t{1} << 16;

}  // namespace

fs::path TemporaryName(std::mt19937_64& random) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  fs::path::string_type name;
  for (const char c : std::string_view(".kelvaro-"))
    name.push_back(static_cast<fs::path::value_type>(c));
  for (std::size_t i = 0; i < kRandomLetters; ++i)
    name.push_back(static_cast<fs::path::value_type>(kLetters[random() % kLetters.size()]));
  return fs::path(name);
}

std::optional<std::string> WriteFileAtomically(const fs::path& target,
                                               const std::function<void(const ByteSink&)>& produce,
                                               const AtomicWrite& how) {
  std::error_code ec;
  if (fs::is_directory(target, ec)) return std::string("it is a folder");

  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device device;
  std::mt19937_64 random((std::uint64_t{device()} << 32) ^ device());
  const std::unique_ptr<TemporaryFile> temporary = NewTemporaryFile();
  if (auto failure = temporary->create(folder, random)) return failure;

  // Small pieces (a changed SysEx, a chunk length) gather in a buffer; large
  // runs of unchanged bytes go straight to the file.
  std::vector<std::uint8_t> buffer;
  buffer.reserve(kBufferSize);
  bool failed = false;
  auto flushBuffer = [&] {
    if (!failed && !buffer.empty()) failed = !temporary->write(buffer.data(), buffer.size());
    buffer.clear();
  };
  produce([&](const std::uint8_t* bytes, std::size_t count) {
    if (failed) return;
    if (buffer.size() + count > kBufferSize) flushBuffer();
    if (count >= kBufferSize) {
      failed = failed || !temporary->write(bytes, count);
    } else {
      buffer.insert(buffer.end(), bytes, bytes + count);
    }
  });
  flushBuffer();
  if (failed) return temporary->writeFailure();
  if (auto failure = temporary->flushAndClose(target, how.permissions)) return failure;
  if (how.beforeMove) how.beforeMove();
  return temporary->moveOver(target, how.existing);
}

}  // namespace kelvaro
