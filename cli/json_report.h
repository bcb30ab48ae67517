// The --json form of a console run: one JSON object a file, on one line, for
// scripts. The object holds the facts the report and the lyrics window show
// (see the README for its fields), or where and why the file failed. It is
// written as it is read, so that its arrays (the SysEx messages, the lyrics
// lines) never gather in memory.
#pragma once

#include <filesystem>
#include <string>

#include "cli/buffered_output.h"
#include "cli/copy_policy.h"
#include "cli/file_run.h"

namespace kelvaro {

struct JsonRequest {
  bool report = true;         // format, division, tracks and SysEx messages
  bool lyrics = false;        // the lyrics window's caption and lines
  bool check = false;         // what a General MIDI device will not play of it
  bool writeNewFile = false;  // write the GM System On copy, as --report does
  std::string encoding;       // --encoding's NAME; empty for the guess per file
  CopyPolicy copy;            // when the copy may replace a file
  // Not empty: the file holds exactly this file's copy, and gets none of its own.
  std::filesystem::path copyOf;
};

struct JsonOfFileResult {
  std::string error;  // the failure's message; empty when the file was read
  CopyResult copy = CopyResult::None;
};

// Reads file (standard input for "-") as the request asks and sends its
// object, with a line end, to sink; never throws for anything the file holds.
JsonOfFileResult JsonOfFile(const std::filesystem::path& file, const JsonRequest& request,
                            const TextSink& sink);

// The line of a file that failed before it was read (a folder that cannot be
// read, a folder without --recursive), with its message.
std::string JsonOfListingFailure(const std::filesystem::path& file, const std::string& message);

// A byte string as upper-case hexadecimal pairs separated by spaces:
// "F0 7E 7F 09 01 F7".
std::string HexBytes(std::string_view bytes);

}  // namespace kelvaro
