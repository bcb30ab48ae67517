/*
 * Turns the program's arguments into a CommandLine. Each argument is either an option, whose value
 * may follow '=' or come as the next argument, or a PATH. The first problem found returns a
 * CommandLine in UsageError mode with its message. The loop only gathers flags and paths, and
 * which options may go together is checked after it, so their order on the command line does not
 * matter. The usage, help and version texts the program prints are built here as well.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>

#include "cli/standard_input.h"
#include "midifile/path_utf8.h"
#include "text/codec.h"
#include "text/text_encoding.h"
#include "version.h"

namespace kelvaro {
namespace {

// A lone '-' is not an option: it stays a PATH, which the help calls standard input. Anything
// longer that starts with '-' is treated as an option until '--' ends them.
bool looksLikeOption(const std::filesystem::path& argument) {
  const auto& text = argument.native();
  return text.size() > 1 && text[0] == '-';
}

// Returns a fresh CommandLine, so nothing parsed before the error is carried along: only mode and
// error are set.
CommandLine usageError(std::string what) {
  CommandLine line;
  line.mode = CommandLine::Mode::UsageError;
  line.error = std::move(what);
  return line;
}

// An option as given, split at its first '=' when it is a long option:
// --jobs=4 gives --jobs and 4.
struct SplitOption {
  std::filesystem::path name;
  std::optional<std::filesystem::path> value;
};

// Only an argument of more than two characters whose second is '-' counts as long and is split.
// --report=song.mid gives --report and song.mid, and --report= gives an empty value. -r=x stays
// whole and is refused below as an unknown option.
SplitOption splitOption(const std::filesystem::path& argument) {
  const auto& text = argument.native();
  using Char = std::filesystem::path::value_type;
  const bool isLong = text.size() > 2 && text[1] == Char('-');
  const auto equals = isLong ? text.find(Char('=')) : std::filesystem::path::string_type::npos;
  if (equals == std::filesystem::path::string_type::npos) return {argument, std::nullopt};
  return {std::filesystem::path(text.substr(0, equals)),
          std::filesystem::path(text.substr(equals + 1))};
}

// The largest --jobs value accepted; the error for a value out of range quotes it.
constexpr int kMaxJobs = 1024;

// Accepts only a whole decimal number from 1 to kMaxJobs. '4x' leaves end short of the text, '+4'
// and ' 4' do not parse with from_chars, '0' and '1025' fall outside the range, and a number past
// int gives an error code.
std::optional<int> jobCount(const std::filesystem::path& value) {
  const std::string text = PathUtf8(value);
  int jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || jobs < 1 ||
      jobs > kMaxJobs) {
    return std::nullopt;
  }
  return jobs;
}

}  // namespace

// Starts from a default CommandLine. A later --jobs or --encoding replaces an earlier one, and
// paths keep the order they were given in.
CommandLine ParseCommandLine(const std::vector<std::filesystem::path>& arguments) {
  CommandLine line;
  bool reportGiven = false;
  bool lyricsGiven = false;
  bool plainLrcGiven = false;
  bool elrcGiven = false;
  bool checkGiven = false;
  // After '--' every argument is a PATH, also one that begins with '-'.
  bool optionsEnded = false;
  // Needed because 'auto' leaves line.encoding empty, so the field alone cannot show that
  // --encoding was given when it is refused outside a console run.
  bool encodingGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto& argument = arguments[i];
    if (!optionsEnded && looksLikeOption(argument)) {
      const SplitOption option = splitOption(argument);
      if (option.name == "--") {
        optionsEnded = true;
        continue;
      }
      // --jobs and --encoding take their value after '=' or as the next
      // argument.
      if (option.name == "--jobs" || option.name == "--encoding") {
        std::filesystem::path value;
        if (option.value) {
          value = *option.value;
        } else if (i + 1 < arguments.size()) {
          // The next argument is taken even when it begins with '-': --jobs --json makes '--json'
          // the value and gives a usage error.
          value = arguments[++i];
        } else {
          return usageError(option.name == "--jobs" ? "--jobs needs a number"
                                                    : "--encoding needs a NAME or auto");
        }
        if (option.name == "--encoding") {
          const std::string name = PathUtf8(value);
          if (name != "auto" && !FindEncoding(name)) {
            return usageError("unknown encoding '" + name + "' (see --help for common ones)");
          }
          // 'auto' is kept as the empty name.
          line.encoding = name == "auto" ? "" : name;
          encodingGiven = true;
          continue;
        }
        const auto jobs = jobCount(value);
        if (!jobs) {
          return usageError("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) +
                            ", not '" + PathUtf8(value) + "'");
        }
        line.jobs = *jobs;
        continue;
      }
      // A value after '=' is one more PATH, as if given on its own, and an empty one is refused.
      // Giving the option twice only sets its flag again.
      if (option.name == "--lrc" || option.name == "--elrc") {
        (option.name == "--lrc" ? plainLrcGiven : elrcGiven) = true;
        if (option.value) {
          if (option.value->empty()) return usageError("the file name is empty");
          line.paths.push_back(*option.value);
        }
        continue;
      }
      // As with --lrc, all three may be given here; whether they may go together is settled after
      // the loop, by --json.
      if (option.name == "--report" || option.name == "--lyrics" || option.name == "--check") {
        (option.name == "--report"   ? reportGiven
         : option.name == "--lyrics" ? lyricsGiven
                                     : checkGiven) = true;
        if (option.value) {
          if (option.value->empty()) return usageError("the file name is empty");
          line.paths.push_back(*option.value);
        }
        continue;
      }
      // No option below takes a value, so --save=yes is refused here. So is an unknown long option
      // with '=', which gets this message rather than 'unknown option'.
      if (option.value) {
        return usageError("option '" + PathUtf8(option.name) + "' takes no value");
      }
      // --help and --version return a fresh CommandLine at once: nothing given before them is
      // kept, and nothing after them is read or checked.
      if (option.name == "--help" || option.name == "-h") {
        CommandLine help;
        help.mode = CommandLine::Mode::Help;
        return help;
      } else if (option.name == "--version") {
        CommandLine version;
        version.mode = CommandLine::Mode::Version;
        return version;
      } else if (option.name == "--write-new-file") {
        line.writeNewFile = true;
      } else if (option.name == "--overwrite") {
        line.overwrite = true;
      } else if (option.name == "--save") {
        line.save = true;
      } else if (option.name == "--recursive" || option.name == "-r") {
        line.recursive = true;
      } else if (option.name == "--json") {
        line.json = true;
      } else {
        return usageError("unknown option '" + PathUtf8(argument) + "'");
      }
      continue;
    }
    // An empty argument names no file, also after '--'. looksLikeOption is false for it, so it
    // always reaches this check.
    if (argument.empty()) return usageError("the file name is empty");
    line.paths.push_back(argument);
  }
  // From here on the checks see every option, whatever its place on the line. enhancedLrc is set
  // only when --elrc was given without --lrc.
  if (plainLrcGiven && elrcGiven) return usageError("give only one of --lrc and --elrc");
  const bool lrcGiven = plainLrcGiven || elrcGiven;
  line.enhancedLrc = elrcGiven;
  // The option named is picked in the order --report, --lyrics, --check, not by its place on the
  // line.
  if (lrcGiven && (reportGiven || lyricsGiven || checkGiven)) {
    return usageError(std::string(line.enhancedLrc ? "--elrc" : "--lrc") + " goes alone, without " +
                      (reportGiven   ? "--report"
                       : lyricsGiven ? "--lyrics"
                                     : "--check"));
  }
  if (lrcGiven && line.json) {
    return usageError("--json goes with --report or --lyrics; --lyrics gives each line's time");
  }
  // Two or three mode options are allowed only with --json, where each adds its part to the one
  // object a file.
  if (int(reportGiven) + int(lyricsGiven) + int(checkGiven) > 1 && !line.json) {
    return usageError(
        "give only one of --report, --lyrics and --check (they go together with --json)");
  }
  // --report outranks --lyrics, which outranks --check: with --json --check --lyrics the mode is
  // Lyrics and checkToo is set. With none of them, mode is left unchanged unless an LRC option was
  // given.
  if (reportGiven) {
    line.mode = CommandLine::Mode::Report;
    line.lyricsToo = lyricsGiven;
    line.checkToo = checkGiven;
  } else if (lyricsGiven) {
    line.mode = CommandLine::Mode::Lyrics;
    line.checkToo = checkGiven;
  } else if (checkGiven) {
    line.mode = CommandLine::Mode::Check;
  } else if (lrcGiven) {
    line.mode = CommandLine::Mode::Lrc;
  }
  // file holds the first PATH, for runs that take one file.
  if (!line.paths.empty()) line.file = line.paths.front();

  // console means a mode option was given. Without one, the line may hold at most one FILE and
  // none of the options checked below.
  const bool console = reportGiven || lyricsGiven || lrcGiven || checkGiven;
  // Checked before the split, so --save without --lrc or --elrc is refused whether or not another
  // mode option was given.
  if (line.save && !lrcGiven) return usageError("--save goes with --lrc or --elrc");
  if (!console) {
    if (line.paths.size() > 1) {
      return usageError("more than one file given ('" + PathUtf8(line.paths[1]) + "')");
    }
    if (line.writeNewFile) return usageError("--write-new-file goes with --report or --check");
    if (line.overwrite) return usageError("--overwrite goes with --write-new-file or --save");
    // The first of these that was given, in this order, is named in the error.
    for (const auto& [given, name] :
         {std::pair{line.recursive, "--recursive"}, std::pair{line.jobs != 0, "--jobs"},
          std::pair{line.json, "--json"}, std::pair{encodingGiven, "--encoding"}}) {
      if (given) {
        return usageError(std::string(name) + " goes with --report, --lyrics, --lrc or --check");
      }
    }
    return line;
  }
  // --report or --check anywhere on the line is enough, so --json --lyrics --check
  // --write-new-file passes.
  if (line.writeNewFile && !reportGiven && !checkGiven) {
    return usageError("--write-new-file goes with --report or --check");
  }
  // --overwrite needs something to replace: the copy of --write-new-file or the LRC of --save.
  if (line.overwrite && !line.writeNewFile && !line.save) {
    return usageError("--overwrite goes with --write-new-file or --save");
  }
  // Named in the same order that picks the mode, so with --json --lyrics --check and no PATH the
  // message names --lyrics.
  if (line.paths.empty()) {
    const char* option = reportGiven        ? "--report"
                         : lyricsGiven      ? "--lyrics"
                         : checkGiven       ? "--check"
                         : line.enhancedLrc ? "--elrc"
                                            : "--lrc";
    return usageError(std::string(option) + " needs a FILE or folder");
  }
  // Only a whole argument equal to kStandardInputPath counts. It may appear once, and it has no
  // folder beside it for a copy or an LRC, so --write-new-file and --save refuse it.
  const auto stdinCount = std::count(line.paths.begin(), line.paths.end(), kStandardInputPath);
  if (stdinCount > 1) return usageError("'-' (standard input) can be given only once");
  if (stdinCount == 1 && line.writeNewFile) {
    return usageError(
        "--write-new-file has no folder to write the copy of '-' (standard input) in");
  }
  if (stdinCount == 1 && line.save) {
    return usageError("--save has no folder to write the LRC of '-' (standard input) in");
  }
  return line;
}

// Its five usage lines are the same as the head of HelpText; a change to one belongs in both.
std::string UsageText() {
  return "Usage: kelvaro [FILE]\n"
         "       kelvaro --report [--write-new-file [--overwrite]] [OPTIONS] PATH...\n"
         "       kelvaro --lyrics [OPTIONS] PATH...\n"
         "       kelvaro --lrc|--elrc [--save [--overwrite]] [OPTIONS] PATH...\n"
         "       kelvaro --check [--write-new-file [--overwrite]] [OPTIONS] PATH...\n"
         "Try 'kelvaro --help' for more.\n";
}

// Built on each call in this order: the fixed text, then EncodingNamesHelp, then a table of
// CommonEncodings with their descriptions, then the exit statuses.
std::string HelpText() {
  std::string help =
      "Usage: kelvaro [FILE]\n"
      "       kelvaro --report [--write-new-file [--overwrite]] [OPTIONS] PATH...\n"
      "       kelvaro --lyrics [OPTIONS] PATH...\n"
      "       kelvaro --lrc|--elrc [--save [--overwrite]] [OPTIONS] PATH...\n"
      "       kelvaro --check [--write-new-file [--overwrite]] [OPTIONS] PATH...\n"
      "\n"
      "Reports the tracks and SysEx messages of Standard MIDI Files (.mid, .kar),\n"
      "shows their lyrics, also with their times as LRC, and checks what a General\n"
      "MIDI device will not play of them.\n"
      "\n"
      "  FILE              start the windows and open FILE as if chosen with Open\n"
      "  --report PATH...  print the SysEx report of each file, as the report box\n"
      "                    shows it\n"
      "  --write-new-file  with --report: also write a copy of each file whose first\n"
      "                    SysEx is General MIDI System On, named like the file with\n"
      "                    \"1.mid\" in place of its last four characters, with\n"
      "                    the file's permissions at most; a file of that name is\n"
      "                    left as it is unless it already holds the copy (nothing\n"
      "                    is written then); a file read in the same run that\n"
      "                    holds another's copy gets no copy of its own, so a\n"
      "                    conversion run again writes nothing\n"
      "  --overwrite       with --write-new-file: replace a file of the copy's name\n"
      "                    that holds something else (never a file the same run\n"
      "                    reads, nor a folder or a FIFO)\n"
      "  --lyrics PATH...  print the lyrics window's caption and text of each file\n"
      "  --lrc PATH...     print the lyrics of each file as LRC: each line the lyrics\n"
      "                    window shows with the time of its first syllable\n"
      "                    ([mm:ss.xx]), from one copy of the song when the file\n"
      "                    holds it both as lyric and as karaoke text events, and\n"
      "                    the tags ti, ar, la, length and re; an empty line is a\n"
      "                    paragraph's break\n"
      "  --elrc PATH...    the same as enhanced LRC: also <mm:ss.xx> before each\n"
      "                    syllable\n"
      "  --save            with --lrc or --elrc: write each song's LRC into a file\n"
      "                    beside it (song.kar gives song.lrc) rather than print it;\n"
      "                    a file of that name is left as it is unless it already\n"
      "                    holds that LRC (nothing is written then); a file without\n"
      "                    lyrics gets no LRC and fails with a message\n"
      "  --overwrite       with --save: replace a file of the LRC's name that holds\n"
      "                    something else (never a file the same run reads)\n"
      "  --check PATH...   tell what a General MIDI (Level 1) device will not play of\n"
      "                    each file: a verdict (GM clean, Plays on GM with losses,\n"
      "                    Needs its original device), the system the file was made\n"
      "                    for, and one line a finding (severity, rule A1 to A17,\n"
      "                    track, message, time and how often); with\n"
      "                    --write-new-file the copy is written as with --report\n"
      "                    and checked too: what its GM System On fixed and what it\n"
      "                    cannot fix\n"
      "\n"
      "A PATH is a file, '-' for standard input, or a folder with --recursive.\n"
      "  -r, --recursive   read the *.mid, *.midi, *.kar and *.rmi files (in any\n"
      "                    case) in folders and their subfolders, sorted by name;\n"
      "                    links to folders are not followed\n"
      "  --jobs N          read N files at a time (default: one per core)\n"
      "  --json            print one JSON object a file, one a line, in place of the\n"
      "                    text; --report, --lyrics and --check may then go\n"
      "                    together; the lyrics give each line's time in seconds\n"
      "  --encoding NAME   read the files' text in encoding NAME (below); 'auto',\n"
      "                    the default, guesses it for each file from its text\n"
      "  -h, --help        print this help\n"
      "  --version         print the version\n"
      "  --                end of options; a PATH may then begin with '-'\n"
      "Options take their value after '=' too: --jobs=4, --report=song.mid.\n"
      "\n"
      "With more than one file, each file's text follows a line '==> PATH <=='\n"
      "and a last line on standard error counts the files read, written and failed\n"
      "(with --write-new-file also the copies already there and the files that are\n"
      "already converted, apart); control characters from the files are then shown\n"
      "escaped (\\n, \\x1B, \\u202E), so that every '==> PATH <==' line is the\n"
      "program's. Scripts should read --json.\n"
      "A file that fails does not stop the others. The output keeps the order of\n"
      "the files however many are read at a time.\n"
      "\n"
      "Text from a file is written as UTF-8. With 'auto' a file whose text is all\n"
      "valid UTF-8 is read as UTF-8; otherwise its encoding is guessed once from\n"
      "the text it shows (track names, lyrics and text events), among encodings\n"
      "every system reads alike, Windows-1252 when none fits. An event that starts\n"
      "with a UTF-16 byte-order mark or a {@UTF-16LE} or {@UTF-16BE} tag is read\n"
      "as UTF-16 in any encoding.\n"
      "\n";
  help += EncodingNamesHelp();
  help += "\nCommon encodings:\n";
  for (const TextEncoding& encoding : CommonEncodings()) {
    std::string name = encoding.name;
    // Pads the name to at least ten characters, and by at least one space, so the descriptions
    // line up: a five-character name gets five spaces, and a twelve-character one gets a single
    // space.
    name.resize(std::max<std::size_t>(name.size() + 1, 10), ' ');
    help += "  " + name + encoding.description() + "\n";
  }
  help +=
      "\n"
      "Exit status: 0 done, 1 a file could not be read or written, or has no lyrics\n"
      "for --lrc (the output so far on standard output, the reason on standard\n"
      "error), 2 usage error.\n";
  return help;
}

// KELVARO_VERSION has to be a string literal from version.h, because the compiler joins it to the
// text around it.
std::string VersionText() { return "kelvaro " KELVARO_VERSION "\n"; }

}  // namespace kelvaro
