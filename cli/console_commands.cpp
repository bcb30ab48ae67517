/*
 * Turns a parsed command line into an exit status for the console runs. RunConsoleCommand wraps
 * the dispatch in a catch for std::bad_alloc. The dispatch sends Report, Lyrics, Lrc and Check
 * either to RunCollection, when IsCollectionRun says so, or to runOneFile with the matching
 * per-file text function, and writes the Help, Version and usage-error texts itself. runOneFile
 * fills a FileRun from the command line and streams the text through an OutputWriter, keeping the
 * errno of the first failed write.
 */
#include "cli/console_commands.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "cli/check_of_file.h"
#include "cli/collection_run.h"
#include "cli/file_text.h"
#include "cli/lrc_of_file.h"
#include "cli/output_writer.h"

namespace kelvaro {
namespace {

using FileText = bool (*)(const std::filesystem::path&, const FileRun&, const TextSink&,
                          std::string&);

// One file to out: the text streams out as it grows, and the failure's
// reason, if any, comes after the text it interrupted.
int runOneFile(const CommandLine& commandLine, std::FILE* out, std::FILE* err, FileText text) {
  FileRun run;
  run.writeNewFile = commandLine.writeNewFile;
  run.encoding = commandLine.encoding;
  run.copy.overwrite = commandLine.overwrite;
  run.enhancedLrc = commandLine.enhancedLrc;
  run.saveLrc = commandLine.save;
  OutputWriter writer(out);
  int writeError = 0;
  // A failed write hands false back to the text function and records errno, or EIO when errno was
  // left at 0, so the reason is kept past later calls.
  const auto sink = [&](std::string_view bytes) {
    if (writer.write(bytes)) return true;
    writeError = errno != 0 ? errno : EIO;
    return false;
  };
  std::string error;
  const bool done = text(commandLine.file, run, sink, error);
  // The flush runs only when no write has failed yet, so the reason reported is the first
  // failure's; text still buffered is sent even when the file itself failed.
  if (writeError == 0 && !writer.flush()) writeError = errno != 0 ? errno : EIO;
  if (!done) WriteText(err, error + "\n");
  // A failed write makes the status 1 even when the file's text was complete.
  if (writeError != 0) {
    WriteText(err,
              std::string("kelvaro: cannot write the output: ") + std::strerror(writeError) + "\n");
    return 1;
  }
  return done ? 0 : 1;
}

int runConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  switch (commandLine.mode) {
    case CommandLine::Mode::Report:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, ReportOfFile);
    case CommandLine::Mode::Lyrics:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, LyricsOfFile);
    case CommandLine::Mode::Lrc:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, LrcOfFile);
    case CommandLine::Mode::Check:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, CheckOfFile);
    case CommandLine::Mode::Help:
      return WriteText(out, HelpText()) ? 0 : 1;
    case CommandLine::Mode::Version:
      return WriteText(out, VersionText()) ? 0 : 1;
    case CommandLine::Mode::UsageError:
      // Status 2 tells a usage error apart from a file's failure, which gives 1.
      WriteText(err, "kelvaro: " + commandLine.error + "\n" + UsageText());
      return 2;
    // Gui falls out of the switch to the message below, since the windows are not started on this
    // path.
    case CommandLine::Mode::Gui:
      break;
  }
  WriteText(err, "kelvaro: the windows cannot start from here\n");
  return 2;
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  // Memory so short that a file's failure cannot even be told ends the run
  // with a word, never an abort; a copy being written is removed on the way.
  try {
    return runConsoleCommand(commandLine, out, err);
  } catch (const std::bad_alloc&) {
    std::fputs("kelvaro: not enough memory to go on\n", err);
    return 1;
  }
}

}  // namespace kelvaro
