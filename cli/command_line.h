// The program's command line. Without options it starts the windows (and
// opens FILE when one is given); --report and --lyrics print what the windows
// would show and need no display, for one file or for many files and folders;
// --lrc and --elrc print the timed lyrics, or save them beside each song;
// --check tells what a General MIDI device will not play of each file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

struct CommandLine {
  enum class Mode { Gui, Report, Lyrics, Lrc, Check, Help, Version, UsageError };
  Mode mode = Mode::Gui;
  bool writeNewFile = false;                 // --write-new-file, with --report only
  bool overwrite = false;                    // --overwrite: the copy replaces a file of its name
  bool enhancedLrc = false;                  // --elrc rather than --lrc
  bool save = false;                         // --save: the LRC goes into song.lrc, with --lrc
  std::filesystem::path file;                // the first PATH as given; empty when none was given
  std::vector<std::filesystem::path> paths;  // every PATH, in the order given
  bool recursive = false;                    // --recursive, -r: folders are walked
  int jobs = 0;                              // --jobs N; 0 for one per core
  bool json = false;                         // --json: one JSON object a file
  bool lyricsToo = false;                    // --report and --lyrics together, with --json only
  bool checkToo = false;                     // --check with --report or --lyrics, with --json only
  std::string encoding;                      // --encoding NAME; empty for auto, the guess per file
  std::string error;                         // what is wrong, for UsageError
};

// Arguments without the program name. File names are paths so that names
// outside ASCII survive on every system.
CommandLine ParseCommandLine(const std::vector<std::filesystem::path>& arguments);

// The short form written with a usage error, and the full --help text.
std::string UsageText();
std::string HelpText();
std::string VersionText();

}  // namespace kelvaro
