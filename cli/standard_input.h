// The file named "-": a MIDI file piped in on standard input.
#pragma once

#include <filesystem>
#include <string>

namespace kelvaro {

// The PATH that stands for standard input.
inline const std::filesystem::path kStandardInputPath = "-";

// All of standard input, read as bytes on every system; fails with a
// MidiFileError naming "-".
std::string ReadStandardInput();

}  // namespace kelvaro
