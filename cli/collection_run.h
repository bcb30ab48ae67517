// A console run over many files: --report or --lyrics on several PATHs or on
// folders (--recursive), or any run with --json. Files are read on several
// threads, each with its own MIDI file component and its own output; their
// texts go out in the order of the files, each after a line "==> PATH <==",
// as soon as it and those before it are done.
#pragma once

#include <cstdio>

#include "cli/command_line.h"

namespace kelvaro {

// Whether the command line is such a run rather than today's one file.
bool IsCollectionRun(const CommandLine& commandLine);

// Runs it and returns the exit status: 0 every file done, 1 any failed or the
// output could not be written. Each failure's message goes to err as its file
// comes up; with several files a last line on err counts the files read,
// written and failed.
int RunCollection(const CommandLine& commandLine, std::FILE* out, std::FILE* err);

}  // namespace kelvaro
