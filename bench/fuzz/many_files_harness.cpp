#include "bench/fuzz/many_files_harness.h"

#include <cstdio>
#include <exception>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <vector>

#include "bench/fuzz/harness_support.h"
#include "cli/command_line.h"
#include "cli/console_commands.h"
#include "cli/control_escapes.h"

namespace kelvaro_fuzz {
namespace {

namespace fs = std::filesystem;

// a.kar and a.mid have the same copy (a1.mid), which is a file of the run
// too; the last name would forge a separator if it were printed raw (Windows
// allows no such name).
#ifdef _WIN32
const std::string kForgingName = "b.mid";
const std::string kForgingCopy = "b1.mid";
#else
const std::string kForgingName = "b\x1B\n==> x <==.mid";
const std::string kForgingCopy = "b\x1B\n==> x <==1.mid";
#endif
const std::vector<std::string> kNames = {"a.kar", "a.mid", "a1.mid", kForgingName};

std::map<std::string, std::string> filesOf(std::string_view bytes) {
  return {{kNames[0], std::string(bytes)},
          {kNames[1], std::string(bytes)},
          {kNames[2], std::string(bytes.substr(0, bytes.size() / 2))},
          {kNames[3], std::string(bytes)}};
}

std::map<std::string, std::string> contentsOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readBytes(entry.path());
  }
  return files;
}

struct Run {
  int status = 0;
  std::string out;
  std::string err;
};

// The run in folder, from inside it, so that the names are shown as given.
Run runIn(const fs::path& folder, kelvaro::CommandLine commandLine) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  for (const auto& name : kNames) commandLine.paths.push_back(name);
  commandLine.file = commandLine.paths.front();
  std::FILE* out = std::fopen("../many-out.txt", "w+b");
  std::FILE* err = std::fopen("../many-err.txt", "w+b");
  Run run;
  if (out != nullptr && err != nullptr) {
    run.status = kelvaro::RunConsoleCommand(commandLine, out, err);
    run.out = readAll(out);
    run.err = readAll(err);
  }
  if (out != nullptr) std::fclose(out);
  if (err != nullptr) std::fclose(err);
  fs::remove("../many-out.txt");
  fs::remove("../many-err.txt");
  fs::current_path(previous);
  require(out != nullptr && err != nullptr, "the harness cannot capture the output");
  return run;
}

void checkSummary(const Run& run, const std::string& what) {
  const auto start = run.err.rfind('\n', run.err.size() - 2);
  const std::string last = run.err.substr(start == std::string::npos ? 0 : start + 1);
  unsigned files = 0, read = 0, written = 0, there = 0, converted = 0, failed = 0;
  // With --write-new-file the copies already there and the files already
  // converted are counted apart.
  const bool counted =
      std::sscanf(last.c_str(),
                  "kelvaro: %u files: %u read, %u written, %u already there, %u already "
                  "converted, %u failed",
                  &files, &read, &written, &there, &converted, &failed) == 6 ||
      std::sscanf(last.c_str(), "kelvaro: %u files: %u read, %u written, %u failed", &files, &read,
                  &written, &failed) == 4;
  require(counted, what + ": no summary line: " + last);
  require(converted <= read, what + ": more files already converted than read");
  require(files == kNames.size() && read + failed == files, what + ": the counts do not add up");
  require((run.status == 0) == (failed == 0), what + ": exit status against the failures");
  require((failed == 0) == (start == std::string::npos), what + ": messages without a failure");
}

void checkSeparators(const Run& run, const std::string& what) {
  std::vector<std::string> separators;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("==> ", 0) == 0) separators.push_back(line);
  }
  std::vector<std::string> expected;
  for (const auto& name : kNames)
    expected.push_back("==> " + kelvaro::EscapeControls(name) + " <==");
  require(separators == expected, what + ": a separator line that the run did not write");
  require(run.out.find('\x1B') == std::string::npos, what + ": ESC reached the output");
}

void checkJson(const Run& run, const std::string& what) {
  std::istringstream out(run.out);
  std::size_t count = 0;
  for (std::string line; std::getline(out, line); ++count) {
    const auto object = nlohmann::json::parse(line, nullptr, false);
    require(!object.is_discarded(), what + ": a line that is not JSON");
    require(count < kNames.size() && object.value("path", "") == kNames[count],
            what + ": a line for another file");
    // Each line of the lyrics has its time, a number of seconds or null.
    if (object.contains("lyrics")) {
      const auto& lyrics = object.at("lyrics");
      require(lyrics.contains("lines") && lyrics.contains("times") &&
                  lyrics.at("lines").size() == lyrics.at("times").size(),
              what + ": the lyrics' times are not one a line");
      for (const auto& time : lyrics.at("times")) {
        require(time.is_null() || (time.is_number() && time.get<double>() >= 0),
                what + ": a line's time that is neither seconds nor null");
      }
    }
  }
  require(count == kNames.size(), what + ": not one line a file");
}

// Runs the command line at one job and at two in fresh copies of the
// files, and checks both.
void checkCommand(const fs::path& folder, const std::map<std::string, std::string>& files,
                  const kelvaro::CommandLine& commandLine, const std::string& what) {
  Run runs[2];
  std::map<std::string, std::string> after[2];
  for (int jobs = 1; jobs <= 2; ++jobs) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) writeBytes(folder / name, bytes);
    kelvaro::CommandLine line = commandLine;
    line.jobs = jobs;
    runs[jobs - 1] = runIn(folder, line);
    after[jobs - 1] = contentsOf(folder);
  }
  require(runs[0].out == runs[1].out, what + ": the output differs at --jobs 2");
  require(runs[0].err == runs[1].err, what + ": the messages differ at --jobs 2");
  require(after[0] == after[1], what + ": the files written differ at --jobs 2");
  for (const auto& [name, bytes] : after[1]) {
    require(name.rfind(".kelvaro-", 0) != 0, what + ": a temporary file stayed");
    const auto given = files.find(name);
    if (given != files.end()) {
      require(bytes == given->second, what + ": a file of the run changed: " + name);
    } else {
      require(commandLine.writeNewFile && (name == "a11.mid" || name == kForgingCopy),
              what + ": an unexpected file: " + name);
    }
  }
  checkSummary(runs[1], what);
  if (commandLine.json) {
    checkJson(runs[1], what);
  } else {
    checkSeparators(runs[1], what);
  }
}

kelvaro::CommandLine lineFor(kelvaro::CommandLine::Mode mode) {
  kelvaro::CommandLine line;
  line.mode = mode;
  return line;
}

}  // namespace

std::optional<std::string> CheckManyFilesRun(std::string_view bytes, const fs::path& workDir) {
  const fs::path folder = workDir / "many";
  std::optional<std::string> finding = FindingOf([&] {
    const auto files = filesOf(bytes);
    kelvaro::CommandLine report = lineFor(kelvaro::CommandLine::Mode::Report);
    report.writeNewFile = true;
    report.overwrite = true;
    checkCommand(folder, files, report, "--report --write-new-file --overwrite");
    checkCommand(folder, files, lineFor(kelvaro::CommandLine::Mode::Lyrics), "--lyrics");
    kelvaro::CommandLine json = lineFor(kelvaro::CommandLine::Mode::Report);
    json.json = true;
    json.lyricsToo = true;
    json.writeNewFile = true;
    checkCommand(folder, files, json, "--json --report --lyrics --write-new-file");
  });
  if (finding) return finding;
  std::error_code ec;
  fs::remove_all(folder, ec);
  return std::nullopt;
}

}  // namespace kelvaro_fuzz
