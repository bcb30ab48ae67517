#include "cli/collection_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/console_commands.h"
#include "cli/file_list.h"
#include "cli/json_report.h"
#include "cli/ordered_runner.h"
#include "cli/output_writer.h"
#include "cli/progress_line.h"
#include "report/text_forms.h"

namespace kelvaro {
namespace {

// Files worked on or waiting to go out, per thread: enough to keep every
// thread busy while one large file holds up the line, few enough that only
// a handful of files' texts are in memory at once.
constexpr std::size_t kAheadPerJob = 4;

struct FileResult {
  std::string text;   // what goes to standard output
  std::string error;  // empty unless the file failed
  bool failed = false;
  bool wroteNewFile = false;
};

bool isWalkedFolder(const CommandLine& commandLine, const std::filesystem::path& path) {
  std::error_code error;
  return commandLine.recursive && path != kStandardInputPath &&
         std::filesystem::is_directory(path, error);
}

int jobCount(const CommandLine& commandLine) {
  if (commandLine.jobs > 0) return commandLine.jobs;
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

FileResult readFile(const CommandLine& commandLine, const ListedFile& file) {
  FileResult result;
  if (!file.error.empty()) {
    result.failed = true;
    result.error = file.error;
    return result;
  }
  if (commandLine.json) {
    JsonRequest request;
    request.report = commandLine.mode == CommandLine::Mode::Report;
    request.lyrics = commandLine.mode == CommandLine::Mode::Lyrics || commandLine.lyricsToo;
    request.writeNewFile = commandLine.writeNewFile;
    request.encoding = commandLine.encoding;
    JsonOfFileResult json = JsonOfFile(file.path, request);
    result.text = std::move(json.line);
    result.text.push_back('\n');
    result.error = std::move(json.error);
    result.failed = !result.error.empty();
    result.wroteNewFile = json.wroteNewFile;
    return result;
  }
  bool done = false;
  if (commandLine.mode == CommandLine::Mode::Report) {
    done = ReportOfFile(file.path, commandLine.writeNewFile, commandLine.encoding, result.text,
                        result.error);
    result.wroteNewFile = done && commandLine.writeNewFile;
  } else {
    done = LyricsOfFile(file.path, commandLine.encoding, result.text, result.error);
  }
  result.failed = !done;
  return result;
}

}  // namespace

bool IsCollectionRun(const CommandLine& commandLine) {
  if (commandLine.json || commandLine.paths.size() > 1) return true;
  return std::any_of(commandLine.paths.begin(), commandLine.paths.end(),
                     [&](const auto& path) { return isWalkedFolder(commandLine, path); });
}

int RunCollection(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  const std::vector<ListedFile> files = ListFiles(commandLine.paths, commandLine.recursive);
  const bool several =
      commandLine.paths.size() > 1 ||
      std::any_of(commandLine.paths.begin(), commandLine.paths.end(),
                  [&](const auto& path) { return isWalkedFolder(commandLine, path); });
  const bool separated = several && !commandLine.json;
  const int jobs = jobCount(commandLine);
  const std::size_t ahead = static_cast<std::size_t>(jobs) * kAheadPerJob;

  std::vector<FileResult> slots(ahead);
  OutputWriter outWriter(out);
  OutputWriter errWriter(err);
  auto say = [&](const std::string& message) {
    errWriter.write(message);
    errWriter.flush();
  };
  ProgressLine progress(err, files.size(), ProgressLineWanted(out, err, files.size()));
  std::size_t failed = 0;
  std::size_t written = 0;
  int outputError = 0;

  auto write = [&](const std::string& text) {
    if (outputError == 0 && !text.empty() && !outWriter.write(text)) {
      outputError = errno != 0 ? errno : EIO;
    }
  };

  RunInOrder(
      files.size(), jobs, ahead,
      [&](std::size_t index) {
        FileResult& slot = slots[index % ahead];
        try {
          slot = readFile(commandLine, files[index]);
        } catch (const std::exception& e) {
          slot.failed = true;
          slot.error = pathBytes(files[index].path) + ": " + e.what();
        }
      },
      [&](std::size_t index) {
        FileResult& result = slots[index % ahead];
        if (separated) {
          write((index == 0 ? "==> " : "\n==> ") + pathBytes(files[index].path) + " <==\n");
        }
        write(result.text);
        if (result.failed) {
          ++failed;
          // The message comes after the text it interrupted, also when both
          // go to one terminal.
          outWriter.flush();
          progress.clear();
          say(result.error + "\n");
        }
        if (result.wroteNewFile) ++written;
        result = FileResult{};
        progress.fileDone();
      });

  if (!outWriter.flush() && outputError == 0) outputError = errno != 0 ? errno : EIO;
  progress.clear();
  if (outputError != 0) {
    say(std::string("kelvaro: cannot write the output: ") + std::strerror(outputError) + "\n");
  }
  if (several) {
    const std::size_t read = files.size() - failed;
    say("kelvaro: " + std::to_string(files.size()) + (files.size() == 1 ? " file: " : " files: ") +
        std::to_string(read) + " read, " + std::to_string(written) + " written, " +
        std::to_string(failed) + " failed\n");
  }
  return failed == 0 && outputError == 0 ? 0 : 1;
}

}  // namespace kelvaro
