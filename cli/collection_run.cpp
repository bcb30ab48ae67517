#include "cli/collection_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/check_of_file.h"
#include "cli/control_escapes.h"
#include "cli/copy_policy.h"
#include "cli/file_list.h"
#include "cli/file_run.h"
#include "cli/file_text.h"
#include "cli/json_report.h"
#include "cli/lrc_of_file.h"
#include "cli/ordered_runner.h"
#include "cli/output_writer.h"
#include "cli/progress_line.h"
#include "cli/standard_input.h"
#include "midifile/file_state.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"

namespace kelvaro {
namespace {

// Files worked on or waiting to go out, per thread: enough to keep every
// thread busy while one large file holds up the line, few enough that only
// a handful of files' texts are in memory at once.
constexpr std::size_t kAheadPerJob = 4;
// What a file waiting for its turn holds of its text before its thread waits
// too: a file's text can be many times its bytes.
constexpr std::size_t kHeldPerFile = std::size_t{1} << 20;

struct FileResult {
  std::string error;  // empty unless the file failed
  bool failed = false;
  CopyResult copy = CopyResult::None;
  bool alreadyConverted = false;  // it holds another file's copy, and gets none of its own
};

bool isWalkedFolder(const CommandLine& commandLine, const std::filesystem::path& path) {
  std::error_code error;
  return commandLine.recursive && path != kStandardInputPath &&
         std::filesystem::is_directory(path, error);
}

// More than one PATH, or a folder walked: the output is then the texts of
// several files, each after its "==> PATH <==" line.
bool namesSeveralFiles(const CommandLine& commandLine) {
  return commandLine.paths.size() > 1 ||
         std::any_of(commandLine.paths.begin(), commandLine.paths.end(),
                     [&](const auto& path) { return isWalkedFolder(commandLine, path); });
}

int jobCount(const CommandLine& commandLine) {
  if (commandLine.jobs > 0) return commandLine.jobs;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Which copies the run may write: none over a file the run reads, and none
// under a name an earlier file's copy has, so that what is written and what
// is read do not depend on which thread comes first. Files and names are
// compared as the system tells them apart. A file that has the name of
// another file's copy may be that copy, from an earlier run: it is then read
// but gets no copy of its own, so that a conversion run again writes nothing.
struct RunCopies {
  RunInputs inputs;
  std::vector<std::string> refusals;               // by file
  std::vector<std::optional<std::size_t>> copyOf;  // by file: the file whose copy's name it has
};

RunCopies planCopies(const std::vector<ListedFile>& files) {
  RunCopies copies;
  copies.refusals.resize(files.size());
  copies.copyOf.resize(files.size());
  std::map<FileIdentity, std::size_t> inputByIdentity;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].error.empty() || files[i].path == kStandardInputPath) continue;
    copies.inputs.add(files[i].path);
    if (const auto state = StateOfFile(files[i].path)) inputByIdentity.emplace(state->identity, i);
  }
  CopyNames names;
  std::map<CopyName, std::size_t> firstWithCopy;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].error.empty() || files[i].path == kStandardInputPath) continue;
    const std::filesystem::path copy = NewFileName(files[i].path);
    const CopyName name = names.of(copy, files[i].path);
    if (name.kind == CopyName::Kind::File) {
      const auto input = inputByIdentity.find(name.identity);
      if (input != inputByIdentity.end() && input->second != i && !copies.copyOf[input->second])
        copies.copyOf[input->second] = i;
    }
    const auto [first, isFirst] = firstWithCopy.emplace(name, i);
    if (!isFirst) {
      copies.refusals[i] = SameCopyNameRefusal(copy, files[i].path, files[first->second].path);
    }
  }
  return copies;
}

// copyOf: the file whose copy this one holds, when it holds it; it then
// gets no copy of its own.
FileResult readFile(const CommandLine& commandLine, const ListedFile& file, const CopyPolicy& copy,
                    const std::filesystem::path& copyOf, bool escapeControls,
                    const TextSink& sink) {
  FileResult result;
  result.alreadyConverted = !copyOf.empty();
  const bool writeNewFile = commandLine.writeNewFile && copyOf.empty();
  if (!file.error.empty()) {
    result.failed = true;
    result.error = file.error;
    // Every file that fails gets its line, also one that was never read.
    if (commandLine.json) sink(JsonOfListingFailure(file.path, file.error));
    return result;
  }
  if (commandLine.json) {
    JsonRequest request;
    request.report = commandLine.mode == CommandLine::Mode::Report;
    request.lyrics = commandLine.mode == CommandLine::Mode::Lyrics || commandLine.lyricsToo;
    request.check = commandLine.mode == CommandLine::Mode::Check || commandLine.checkToo;
    request.writeNewFile = writeNewFile;
    request.encoding = commandLine.encoding;
    request.copy = copy;
    request.copyOf = copyOf;
    const JsonOfFileResult json = JsonOfFile(file.path, request, sink);
    result.error = json.error;
    result.failed = !result.error.empty();
    result.copy = json.copy;
    return result;
  }
  FileRun run;
  run.writeNewFile = writeNewFile;
  run.encoding = commandLine.encoding;
  run.copy = copy;
  run.escapeControls = escapeControls;
  run.copyResult = &result.copy;
  run.enhancedLrc = commandLine.enhancedLrc;
  run.saveLrc = commandLine.save;
  bool done = false;
  if (commandLine.mode == CommandLine::Mode::Lrc) {
    done = LrcOfFile(file.path, run, sink, result.error);
    result.copy = done && commandLine.save ? CopyResult::Written : CopyResult::None;
  } else if (commandLine.mode == CommandLine::Mode::Report ||
             commandLine.mode == CommandLine::Mode::Check) {
    done = commandLine.mode == CommandLine::Mode::Report
               ? ReportOfFile(file.path, run, sink, result.error)
               : CheckOfFile(file.path, run, sink, result.error);
    // A scan that ends well has put the copy in place: written, unless it
    // was told the copy was already there.
    if (!done) {
      result.copy = CopyResult::None;
    } else if (writeNewFile && result.copy == CopyResult::None) {
      result.copy = CopyResult::Written;
    }
  } else {
    done = LyricsOfFile(file.path, run, sink, result.error);
  }
  result.failed = !done;
  return result;
}

}  // namespace

bool IsCollectionRun(const CommandLine& commandLine) {
  return commandLine.json || namesSeveralFiles(commandLine);
}

int RunCollection(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  const std::vector<ListedFile> files = ListFiles(commandLine.paths, commandLine.recursive);
  const bool several = namesSeveralFiles(commandLine);
  // Saved LRC files leave nothing to separate.
  const bool separated = several && !commandLine.json && !commandLine.save;
  // With several files the "==> PATH <==" lines are the output's structure,
  // which nothing from a file may imitate; one file's text stays as the
  // windows show it.
  const bool escaped = several;
  const auto shown = [&](const std::string& text) { return escaped ? EscapeControls(text) : text; };
  const int jobs = jobCount(commandLine);
  const std::size_t ahead = static_cast<std::size_t>(jobs) * kAheadPerJob;

  RunCopies copies;
  if (commandLine.writeNewFile) copies = planCopies(files);
  if (commandLine.save) copies.refusals = PlanLrcSaves(files, copies.inputs);

  std::vector<FileResult> results(ahead);
  OutputWriter outWriter(out);
  OutputWriter errWriter(err);
  auto say = [&](const std::string& message) {
    errWriter.write(message);
    errWriter.flush();
  };
  ProgressLine progress(errWriter, files.size(), ProgressLineWanted(out, err, files.size()));
  std::size_t failed = 0;
  std::size_t read = 0;
  std::size_t written = 0;
  std::size_t alreadyThere = 0;
  std::size_t alreadyConverted = 0;
  int outputError = 0;

  auto write = [&](std::string_view text) {
    if (outputError == 0 && !text.empty() && !outWriter.write(text)) {
      outputError = errno != 0 ? errno : EIO;
    }
    return outputError == 0;
  };
  std::size_t headerWritten = static_cast<std::size_t>(-1);
  auto writeHeader = [&](std::size_t index) {
    if (!separated || headerWritten == index) return true;
    headerWritten = index;
    return write((index == 0 ? "==> " : "\n==> ") + shown(PathUtf8(files[index].path)) + " <==\n");
  };

  StreamedRun run;
  run.count = files.size();
  run.jobs = jobs;
  run.ahead = ahead;
  run.heldAtMost = kHeldPerFile;
  run.work = [&](std::size_t index, const ItemSink& sink) {
    FileResult& slot = results[index % ahead];
    CopyPolicy copy;
    copy.overwrite = commandLine.overwrite;
    copy.inputs = &copies.inputs;
    std::filesystem::path copyOf;
    if (commandLine.save) copy.refusal = copies.refusals[index];
    try {
      if (commandLine.writeNewFile) {
        const auto original = copies.copyOf[index];
        if (original && HoldsCopyOf(files[index].path, files[*original].path))
          copyOf = files[*original].path;
        else
          copy.refusal = copies.refusals[index];
      }
      slot = readFile(commandLine, files[index], copy, copyOf, escaped, sink);
    } catch (const std::exception& e) {
      slot.failed = true;
      slot.copy = CopyResult::None;
      slot.error = FailureMessage(files[index].path, e);
    }
  };
  run.write = [&](std::size_t index, std::string_view bytes) {
    return writeHeader(index) && write(bytes);
  };
  run.done = [&](std::size_t index) {
    FileResult& result = results[index % ahead];
    writeHeader(index);
    if (result.failed) {
      ++failed;
      // The message comes after the text it interrupted, also when both
      // go to one terminal.
      outWriter.flush();
      progress.clear();
      say(shown(result.error) + "\n");
    } else {
      ++read;
    }
    if (result.copy == CopyResult::Written) ++written;
    if (result.copy == CopyResult::AlreadyThere) ++alreadyThere;
    if (result.alreadyConverted && !result.failed) ++alreadyConverted;
    result = FileResult{};
    progress.fileDone();
    // A reader that has gone (a closed pipe) ends the run: nothing more
    // would reach it.
    return outputError == 0;
  };
  RunStreamed(run);

  if (outputError == 0 && !outWriter.flush()) outputError = errno != 0 ? errno : EIO;
  progress.clear();
  if (outputError != 0) {
    say(std::string("kelvaro: cannot write the output: ") + std::strerror(outputError) + "\n");
  }
  if (several) {
    const std::size_t stopped = files.size() - read - failed;
    say("kelvaro: " + std::to_string(files.size()) + (files.size() == 1 ? " file: " : " files: ") +
        std::to_string(read) + " read, " + std::to_string(written) + " written, " +
        (commandLine.writeNewFile ? std::to_string(alreadyThere) + " already there, " +
                                        std::to_string(alreadyConverted) + " already converted, "
                                  : std::string()) +
        std::to_string(failed) + " failed" +
        (stopped > 0 ? ", " + std::to_string(stopped) + " not read" : std::string()) + "\n");
  }
  return failed == 0 && outputError == 0 ? 0 : 1;
}

}  // namespace kelvaro
