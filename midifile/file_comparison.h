// Whether a file already holds the bytes a writer would produce, read in
// pieces as they are produced, so that neither is held whole.
#pragma once

#include <filesystem>
#include <functional>

#include "midifile/smf_writer.h"

namespace kelvaro {

enum class FileAtPath {
  Absent,        // nothing has the name
  SameBytes,     // a file holding exactly what produce gives
  OtherContent,  // a file with other bytes, or one that cannot be read
  Folder,        // a folder: never replaced
  NotAFile,      // a FIFO, a device or a socket: never replaced, never opened
};

FileAtPath CompareFileAtPath(const std::filesystem::path& path,
                             const std::function<void(const ByteSink&)>& produce);

}  // namespace kelvaro
