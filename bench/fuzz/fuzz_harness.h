// One round of the component's robustness check, shared by the libFuzzer
// target and the corpus replay test.
//
// The bytes are written to a file and opened with MidiFileComponent; every
// track and message is walked with every member read; the first F0 SysEx, if
// any, gets the data of GM System On (7E 7F 09 01 F7) through SysExData and
// operation 7; the file is written with operation 11 to a second path. Then:
// an unchanged file must come back byte for byte; a changed one must open and
// walk to the same messages, the replaced one excepted.
//
// A kelvaro::MidiFileError is an expected answer to bad input, provided it
// comes where the component says it may (open, track selection) with a code
// that fits, is announced by the Error event first, and names the file.
// Anything else is a finding.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro_fuzz {

// What failed, or nothing when every check held. workDir is an existing
// folder the round may fill with its two files.
std::optional<std::string> CheckInput(std::string_view bytes, const std::filesystem::path& workDir);

}  // namespace kelvaro_fuzz
