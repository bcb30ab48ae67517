// The command line's own work, with no window and no display: --report and
// --lyrics run the same scan and extraction as the windows and print what the
// windows' text boxes would hold, as UTF-8 with "\n" line ends.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/command_line.h"

namespace kelvaro {

// Runs a Report, Lyrics, Help, Version or UsageError command line and returns
// the exit status: 0 done, 1 a failure (the output so far on out, the reason
// on err), 2 a usage error.
int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err);

// One file's --report or --lyrics text, as RunConsoleCommand prints it, into
// text, for runs that print many files. false when the file failed: the text
// so far is kept, the reason is in error. A file named "-" is standard input.
// encoding is --encoding's NAME, empty for the guess per file.
bool ReportOfFile(const std::filesystem::path& file, bool writeNewFile, const std::string& encoding,
                  std::string& text, std::string& error);
bool LyricsOfFile(const std::filesystem::path& file, const std::string& encoding, std::string& text,
                  std::string& error);

// All of standard input; fails with a MidiFileError naming "-".
std::string ReadStandardInput();

}  // namespace kelvaro
