// The --json form of a console run: one JSON object a file, on one line, for
// scripts. The object holds the facts the report and the lyrics window show
// (see the README for its fields), or where and why the file failed.
#pragma once

#include <filesystem>
#include <string>

namespace kelvaro {

struct JsonRequest {
  bool report = true;         // format, division, tracks and SysEx messages
  bool lyrics = false;        // the lyrics window's caption and lines
  bool writeNewFile = false;  // write the GM System On copy, as --report does
  std::string encoding;       // --encoding's NAME; empty for the guess per file
};

struct JsonOfFileResult {
  std::string line;   // the object, without a line end
  std::string error;  // the failure's message; empty when the file was read
  bool wroteNewFile = false;
};

// Reads file (standard input for "-") as the request asks; never throws for
// anything the file holds.
JsonOfFileResult JsonOfFile(const std::filesystem::path& file, const JsonRequest& request);

// A byte string as upper-case hexadecimal pairs separated by spaces:
// "F0 7E 7F 09 01 F7".
std::string HexBytes(std::string_view bytes);

}  // namespace kelvaro
