#include "cli/command_line.h"

#include <algorithm>

#include "text/text_encoding.h"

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
  bool encodingGiven = false;
  for (auto it = arguments.begin(); it != arguments.end(); ++it) {
    const auto& argument = *it;
    if (!optionsEnded && looksLikeOption(argument)) {
      if (is(argument, "--")) {
        optionsEnded = true;
      } else if (is(argument, "--help") || is(argument, "-h")) {
        return CommandLine{CommandLine::Mode::Help, false, {}, {}, {}};
      } else if (is(argument, "--version")) {
        return CommandLine{CommandLine::Mode::Version, false, {}, {}, {}};
      } else if (is(argument, "--report") || is(argument, "--lyrics")) {
        const auto mode =
            is(argument, "--report") ? CommandLine::Mode::Report : CommandLine::Mode::Lyrics;
        if (line.mode != CommandLine::Mode::Windows) {
          return usageError("give only one of --report and --lyrics");
        }
        line.mode = mode;
      } else if (is(argument, "--write-new-file")) {
        line.writeNewFile = true;
      } else if (is(argument, "--encoding")) {
        if (++it == arguments.end()) return usageError("--encoding needs a NAME or auto");
        const std::string name = shown(*it);
        if (name != "auto" && !FindEncoding(name)) {
          return usageError("unknown encoding '" + name + "' (see --help for common ones)");
        }
        line.encoding = name == "auto" ? "" : name;
        encodingGiven = true;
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
  if (encodingGiven && line.mode != CommandLine::Mode::Report &&
      line.mode != CommandLine::Mode::Lyrics) {
    return usageError("--encoding goes with --report or --lyrics");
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
         "       kelvaro --report [--write-new-file] [--encoding NAME|auto] FILE\n"
         "       kelvaro --lyrics [--encoding NAME|auto] FILE\n"
         "Try 'kelvaro --help' for more.\n";
}

std::string HelpText() {
  std::string help =
      "Usage: kelvaro [FILE]\n"
      "       kelvaro --report [--write-new-file] [--encoding NAME|auto] FILE\n"
      "       kelvaro --lyrics [--encoding NAME|auto] FILE\n"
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
      "  --encoding NAME   read the file's text in encoding NAME, any name iconv\n"
      "                    knows (shift_jis, cp1251, tis-620, ...); 'auto', the\n"
      "                    default, guesses it from the file's text\n"
      "  -h, --help        print this help\n"
      "  --version         print the version\n"
      "  --                end of options; a FILE may then begin with '-'\n"
      "\n"
      "Text from the file is written as UTF-8. With 'auto' a file whose text is all\n"
      "valid UTF-8 is read as UTF-8; otherwise its encoding is guessed once from all\n"
      "its text, Windows-1252 when no guess fits.\n"
      "\n"
      "Common encodings:\n";
  for (const TextEncoding& encoding : CommonEncodings()) {
    std::string name = encoding.name;
    name.resize(std::max<std::size_t>(name.size() + 1, 10), ' ');
    help += "  " + name + encoding.description() + "\n";
  }
  help +=
      "\n"
      "Exit status: 0 done, 1 the file could not be read or written (the output so\n"
      "far on standard output, the reason on standard error), 2 usage error.\n";
  return help;
}

std::string VersionText() { return "kelvaro " KELVARO_VERSION "\n"; }

}  // namespace kelvaro
