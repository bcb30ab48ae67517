// The program's arguments as paths. On Windows they come from the wide
// command line, so that file names outside the ANSI code page survive.
#pragma once

#include <filesystem>
#include <vector>

namespace kelvaro {

// The arguments after the program name.
std::vector<std::filesystem::path> ProgramArguments(int argc, char** argv);

}  // namespace kelvaro
