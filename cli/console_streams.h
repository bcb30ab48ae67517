// What the command line needs to know of its standard streams that differs
// by system: whether one is a terminal, that bytes pass through it unchanged,
// and on Windows whether it is a console, which takes text as UTF-16 rather
// than as bytes. One file for each system implements it.
#pragma once

#include <cstdio>
#include <string_view>

namespace kelvaro {

// Bytes written or read as they are: no "\r" added before "\n", no line end
// or 1A byte taken out. Streams are binary already where systems do not
// tell text from binary.
void UseBinaryMode(std::FILE* stream);

bool IsTerminal(std::FILE* stream);

// A Windows console the stream shows on, when it is one; nullptr for files,
// pipes, and on other systems.
void* ConsoleOf(std::FILE* stream);

// Writes the UTF-8 text to that console as UTF-16, so that every letter shows
// whatever the console's code page; invalid UTF-8 shows as U+FFFD. false on
// failure, with errno saying why.
bool WriteToConsole(void* console, std::string_view utf8);

// The windows program on Windows is built without a console of its own (none
// opens beside the windows when it starts from Explorer); its console runs
// then write to the console of the prompt that started it. This points
// standard output and error that lead nowhere at that console, when there is
// one; streams redirected to a file or a pipe stay as they are. Nothing to do
// on other systems.
void UseParentConsole();

}  // namespace kelvaro
