// Lossless writing: the file goes out byte for byte as it was read, except the
// SysEx messages whose data was replaced (their length and data, their chunk's
// length, and a RIFF wrapper's sizes and pad byte).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "midifile/smf_layout.h"

namespace kelvaro {

struct SysExEdit {
  std::size_t lengthOffset = 0;  // the original variable-length length
  std::size_t dataEnd = 0;       // end of the original data
  std::string data;              // the new data, written after a fresh length
};

// Keyed by the file offset of the edited event's F0 byte.
using SysExEdits = std::map<std::size_t, SysExEdit>;

using ByteSink = std::function<void(const std::uint8_t* bytes, std::size_t count)>;

// Streams the file, edits applied, into sink.
void WriteSmf(const std::uint8_t* data, std::size_t size, const SmfLayout& layout,
              const SysExEdits& edits, const ByteSink& sink);

// Writes target through a temporary file in its folder renamed into place, so
// that a failure leaves neither a partial file nor a damaged old one. Returns
// the system's reason on failure.
std::optional<std::string> WriteFileAtomically(const std::filesystem::path& target,
                                               const std::function<void(const ByteSink&)>& produce);

}  // namespace kelvaro
