// One file's --check: what a General MIDI device will not play of it, as a
// verdict and findings. With --write-new-file the copy is written as
// --report writes it, then checked too: what its GM System On fixed and
// what it cannot fix.
#pragma once

#include <filesystem>
#include <string>

#include "cli/buffered_output.h"
#include "cli/file_run.h"

namespace kelvaro {

// The check's text, sent to sink. false when the file failed (it cannot be
// read, or its copy cannot be written): the reason is in error.
bool CheckOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                 std::string& error);

}  // namespace kelvaro
