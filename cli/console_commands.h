// The command line's own work, with no window and no display: --report and
// --lyrics on one file or on many, --help and --version, and what a wrong
// command line gets.
#pragma once

#include <cstdio>

#include "cli/command_line.h"

namespace kelvaro {

// Runs a Report, Lyrics, Help, Version or UsageError command line and returns
// the exit status: 0 done, 1 a failure (the output so far on out, the reason
// on err), 2 a usage error.
int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err);

}  // namespace kelvaro
