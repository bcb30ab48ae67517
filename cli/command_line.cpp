#include "cli/command_line.h"

namespace kelvaro {
namespace {

bool is(const std::filesystem::path& argument, const char* option) {
  return argument.native() == std::filesystem::path(option).native();
}

bool looksLikeOption(const std::filesystem::path& argument) {
  const auto& text = argument.native();
  return text.size() > 1 && text[0] == '-';
}

std::string shown(const std::filesystem::path& argument) {
  const std::u8string text = argument.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

CommandLine usageError(std::string what) {
  CommandLine line;
  line.mode = CommandLine::Mode::UsageError;
  line.error = std::move(what);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::filesystem::path>& arguments) {
  CommandLine line;
  bool fileGiven = false;
  bool optionsEnded = false;
  for (const auto& argument : arguments) {
    if (!optionsEnded && looksLikeOption(argument)) {
      if (is(argument, "--")) {
        optionsEnded = true;
      } else if (is(argument, "--help") || is(argument, "-h")) {
        return CommandLine{CommandLine::Mode::Help, false, {}, {}};
      } else if (is(argument, "--version")) {
        return CommandLine{CommandLine::Mode::Version, false, {}, {}};
      } else if (is(argument, "--report") || is(argument, "--lyrics")) {
        const auto mode =
            is(argument, "--report") ? CommandLine::Mode::Report : CommandLine::Mode::Lyrics;
        if (line.mode != CommandLine::Mode::Windows) {
          return usageError("give only one of --report and --lyrics");
        }
        line.mode = mode;
      } else if (is(argument, "--write-new-file")) {
        line.writeNewFile = true;
      } else {
        return usageError("unknown option '" + shown(argument) + "'");
      }
      continue;
    }
    if (fileGiven) return usageError("more than one file given ('" + shown(argument) + "')");
    if (argument.empty()) return usageError("the file name is empty");
    line.file = argument;
    fileGiven = true;
  }
  if (line.writeNewFile && line.mode != CommandLine::Mode::Report) {
    return usageError("--write-new-file goes with --report");
  }
  if (!fileGiven && line.mode == CommandLine::Mode::Report) {
    return usageError("--report needs a FILE");
  }
  if (!fileGiven && line.mode == CommandLine::Mode::Lyrics) {
    return usageError("--lyrics needs a FILE");
  }
  return line;
}

std::string UsageText() {
  return "Usage: kelvaro [FILE]\n"
         "       kelvaro --report [--write-new-file] FILE\n"
         "       kelvaro --lyrics FILE\n"
         "Try 'kelvaro --help' for more.\n";
}

std::string HelpText() {
  return "Usage: kelvaro [FILE]\n"
         "       kelvaro --report [--write-new-file] FILE\n"
         "       kelvaro --lyrics FILE\n"
         "\n"
         "Reports the tracks and SysEx messages of a Standard MIDI File (.mid, .kar)\n"
         "and shows its lyrics.\n"
         "\n"
         "  FILE              start the windows and open FILE as if chosen with Open\n"
         "  --report FILE     print the SysEx report of FILE, as the report box shows it\n"
         "  --write-new-file  with --report: also write a copy whose first SysEx is\n"
         "                    General MIDI System On, named like FILE with \"1.mid\" in\n"
         "                    place of its last four characters\n"
         "  --lyrics FILE     print the lyrics window's caption and text for FILE\n"
         "  -h, --help        print this help\n"
         "  --version         print the version\n"
         "  --                end of options; a FILE may then begin with '-'\n"
         "\n"
         "Text from the file is written as UTF-8: a line that is not valid UTF-8 is\n"
         "read as Windows-1252.\n"
         "\n"
         "Exit status: 0 done, 1 the file could not be read or written (the output so\n"
         "far on standard output, the reason on standard error), 2 usage error.\n";
}

std::string VersionText() { return "kelvaro " KELVARO_VERSION "\n"; }

}  // namespace kelvaro
