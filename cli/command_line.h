// The program's command line. Without options it starts the windows (and
// opens FILE when one is given); --report and --lyrics print what the windows
// would show and need no display.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

struct CommandLine {
  enum class Mode { Windows, Report, Lyrics, Help, Version, UsageError };
  Mode mode = Mode::Windows;
  bool writeNewFile = false;    // --write-new-file, with --report only
  std::filesystem::path file;   // as given; empty when none was given
  std::string error;            // what is wrong, for UsageError
  std::string encoding;         // --encoding NAME; empty for auto, the guess per file
};

// Arguments without the program name. File names are paths so that names
// outside ASCII survive on every system.
CommandLine ParseCommandLine(const std::vector<std::filesystem::path>& arguments);

// The short form written with a usage error, and the full --help text.
std::string UsageText();
std::string HelpText();
std::string VersionText();

}  // namespace kelvaro
