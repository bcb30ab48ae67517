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

// Writes target through a temporary file in its folder renamed into place.
// Returns the system's reason on failure.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               const std::function<void(const ByteSink&)>& produce,
                                               ExistingFile existing = ExistingFile::Replace);

}  // namespace kelvaro
