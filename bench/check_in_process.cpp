// kelvaro_check_in_process [--rounds N] FOLDER_OR_FILE...
// The General MIDI check beside the report in one process, over the same
// files (read once first, so that both find them in the page cache): each
// round checks every file (CheckForGm, then its text) and reports every file
// (ScanFile into a window that keeps the report's text, as the command
// line's does before printing it), in an order that alternates. It prints
// the least CPU time of each over the rounds and their ratio.
//
// Without the process start, the folder walk and the output, these figures
// move by about half a percent from run to run where the command line's move
// by five or more: the place to try a change to the check's walk before
// bench/check_cost measures it as users run the program.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gmcheck/gm_check.h"
#include "midifile/midi_file_component.h"
#include "report/report_window.h"
#include "report/sysex_scan.h"

namespace {

namespace fs = std::filesystem;

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The report's text kept, as the command line keeps it before printing.
class KeptReport : public kelvaro::ReportWindow {
 public:
  void clearReport() override { text_.clear(); }
  void appendReport(std::string_view bytes) override { text_ += bytes; }
  bool writeNewFileChecked() override { return false; }
  void yield() override {}
  std::size_t size() const { return text_.size(); }

 private:
  std::string text_;
};

std::vector<fs::path> midiFiles(const std::vector<fs::path>& places) {
  std::vector<fs::path> files;
  for (const fs::path& place : places) {
    if (!fs::is_directory(place)) {
      files.push_back(place);
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(place)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Both return a size that depends on all the work, so that none is left out.
std::size_t checkAll(const std::vector<fs::path>& files) {
  std::size_t size = 0;
  for (const fs::path& file : files) {
    try {
      kelvaro::MidiFileComponent mf1;
      mf1.FilePath(file);
      mf1.Operation(kelvaro::kOperationOpen);
      size += kelvaro::GmCheckText(kelvaro::CheckForGm(mf1)).size();
    } catch (const std::exception&) {
      ++size;  // the command line prints the failure instead
    }
  }
  return size;
}

std::size_t reportAll(const std::vector<fs::path>& files) {
  std::size_t size = 0;
  for (const fs::path& file : files) {
    KeptReport report;
    try {
      kelvaro::MidiFileComponent mf1;
      kelvaro::ScanFile(file, mf1, report);
    } catch (const std::exception&) {
      ++size;
    }
    size += report.size();
  }
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::vector<fs::path> places;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      places.emplace_back(argument);
    }
  }
  if (places.empty()) {
    std::fprintf(stderr, "usage: kelvaro_check_in_process [--rounds N] FOLDER_OR_FILE...\n");
    return 2;
  }
  const std::vector<fs::path> files = midiFiles(places);
  std::size_t sizes = checkAll(files) + reportAll(files);  // into the page cache
  double check = 1e300;
  double report = 1e300;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool checkTurn = (turn == 0) == (round % 2 == 0);
      const double start = cpuSeconds();
      sizes += checkTurn ? checkAll(files) : reportAll(files);
      const double seconds = cpuSeconds() - start;
      double& best = checkTurn ? check : report;
      best = std::min(best, seconds);
    }
  }
  std::printf(
      "%zu files, least CPU of %d rounds: check %.4f s, report %.4f s, check / report %.3f"
      " (%zu)\n",
      files.size(), rounds, check, report, check / report, sizes);
  return 0;
}
