// What WriteFileAtomically needs from the system: a temporary file in the
// target's folder, written, flushed and renamed into place. Each system has
// its own implementation (atomic_file_write_posix.cpp,
// atomic_file_write_win32.cpp), picked by the build. Private to midifile/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "midifile/existing_file.h"

namespace kelvaro {

inline constexpr int kNameAttempts = 100;

inline constexpr const char* kEnding = "the program is ending";

// A name not likely to be taken: ".kelvaro-" and six letters or digits, in
// the native form of a path.
std::filesystem::path TemporaryName(std::mt19937_64& random);

// The file being written; removed when destroyed unless it was moved over its
// target. Each failure is returned as the system's reason in words.
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;

  // Creates the file in folder under a name of TemporaryName's, tried again
  // while the name is taken.
  virtual std::optional<std::string> create(const std::filesystem::path& folder,
                                            std::mt19937_64& random) = 0;
  // False on failure, whose reason writeFailure() gives.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual std::string writeFailure() const = 0;
  // Flushes the bytes to the disk and closes the file. Its permission bits
  // are never wider than those it was created with, than permissions (when
  // given), nor than those of a file target names, which it replaces; a link
  // of target's name lends nothing.
  virtual std::optional<std::string> flushAndClose(const std::filesystem::path& target,
                                                   std::optional<unsigned> permissions) = 0;
  // Renames the file to target, over a file of that name or beside it.
  virtual std::optional<std::string> moveOver(const std::filesystem::path& target,
                                              ExistingFile existing) = 0;
};

std::unique_ptr<TemporaryFile> NewTemporaryFile();

// Removes a temporary file by its native name as the program ends, from a
// signal handler or a console control thread: one system call, nothing that
// allocates or locks.
void RemoveFileWhileEnding(const std::filesystem::path::value_type* name);

// Lets other threads run for about a millisecond, in a signal handler too.
void PauseWhileEnding();

}  // namespace kelvaro
