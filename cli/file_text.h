// One file's --report or --lyrics text, made by the same scan and extraction
// as the windows and sent on as it grows: the console prints what the
// windows' text boxes would hold, as UTF-8 with "\n" line ends.
#pragma once

#include <exception>
#include <filesystem>
#include <string>

#include "cli/buffered_output.h"
#include "cli/file_run.h"

namespace kelvaro {

// The text, sent to sink as it grows. false when the file failed: the text
// so far is sent, the reason is in error. A file named "-" is standard input.
bool ReportOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error);
bool LyricsOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error);

// A failure's message naming the file: running out of memory is said in
// words rather than as the library's "std::bad_alloc".
std::string FailureMessage(const std::filesystem::path& file, const std::exception& failure);

}  // namespace kelvaro
