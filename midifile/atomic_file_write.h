// Writing a file so that a failure leaves neither a partial file nor a damaged
// old one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "midifile/existing_file.h"
#include "midifile/smf_writer.h"

namespace kelvaro {

struct AtomicWrite {
  // What becomes of a file that has the target's name.
  ExistingFile existing = ExistingFile::Replace;
  // The permission bits the file may have at most (a copy's source's), less
  // what the umask takes away; never the setuid, setgid or sticky bits, nor
  // those of whatever the target's name is (a link's target). nullopt: the
  // bits of any new file.
  std::optional<unsigned> permissions;
  // Run once the file is written and flushed, just before it takes the
  // target's name: it may throw, and nothing is then put in place.
  std::function<void()> beforeMove;
};

// Writes target through a temporary file in its folder renamed into place.
// Returns the system's reason on failure.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               const std::function<void(const ByteSink&)>& produce,
                                               const AtomicWrite& how = {});

}  // namespace kelvaro
