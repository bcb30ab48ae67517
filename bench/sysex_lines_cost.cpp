// kelvaro_sysex_lines_cost [--rounds N] [FILE]
// What keeping, for each SysEx line of a report, where its message lies in
// the file (SysExLines, which the main window's tooltips read) costs the
// scan: ScanFile into a window that keeps the report's bytes and line starts
// as the report box does, beside the same window that also keeps the SysEx
// lines, in paired rounds whose order alternates; prints the ratio of each
// pair (with / without) with its min/median/max, the records' memory, and
// what naming a line costs when the pointer rests on it (the message read
// back from the file, then NameSysEx), over lines spread across the report.
// Without FILE it takes million_sysex.mid of the benchmark data
// (bench/make_data).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "midifile/midi_file_component.h"
#include "report/sysex_lines.h"
#include "report/sysex_scan.h"
#include "sysex/sysex_name.h"

namespace {

using Clock = std::chrono::steady_clock;

// The report's bytes and where each line starts, as the report box keeps
// them; with keepLines, also the SysEx lines, as the main window does.
class BoxLikeWindow : public kelvaro::ReportWindow {
 public:
  BoxLikeWindow(kelvaro::MidiFileComponent& mf1, std::filesystem::path file, bool keepLines)
      : mf1_(mf1), file_(std::move(file)), keepLines_(keepLines) {}
  void clearReport() override {
    bytes_.clear();
    lineStarts_.assign(1, 0);
    if (keepLines_) lines_.start(file_);
  }
  void appendReport(std::string_view bytes) override {
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
      lineStarts_.push_back(bytes_.size() + at + 1);
    }
    bytes_ += bytes;
  }
  bool writeNewFileChecked() override { return false; }
  void yield() override {}
  void sysExReported(std::string_view data) override {
    if (keepLines_) lines_.add(lineStarts_.size() - 1, data, mf1_.FileBytes());
  }
  const kelvaro::SysExLines& lines() const { return lines_; }
  std::size_t lineCount() const { return lineStarts_.size(); }
  std::size_t memoryBytes() const {
    return bytes_.capacity() + lineStarts_.capacity() * sizeof(std::size_t);
  }

 private:
  kelvaro::MidiFileComponent& mf1_;
  std::filesystem::path file_;
  bool keepLines_;
  std::string bytes_;
  std::vector<std::size_t> lineStarts_;
  kelvaro::SysExLines lines_;
};

double scanSeconds(const std::filesystem::path& file, bool keepLines, BoxLikeWindow** kept,
                   std::vector<std::unique_ptr<BoxLikeWindow>>& windows,
                   kelvaro::MidiFileComponent& mf1) {
  windows.push_back(std::make_unique<BoxLikeWindow>(mf1, file, keepLines));
  BoxLikeWindow& window = *windows.back();
  const auto start = Clock::now();
  kelvaro::ScanFile(file, mf1, window);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (kept != nullptr) *kept = &window;
  return seconds;
}

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return {v.front(), n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 9;
  std::filesystem::path file = std::filesystem::path(KELVARO_BENCH_DATA) / "million_sysex.mid";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-') {
      file = argv[i];
    } else {
      std::fprintf(stderr, "usage: kelvaro_sysex_lines_cost [--rounds N] [FILE]\n");
      return 2;
    }
  }

  kelvaro::MidiFileComponent mf1;
  std::vector<double> without, with, ratio;
  BoxLikeWindow* last = nullptr;
  for (int round = 0; round < rounds; ++round) {
    // Each round's windows are dropped at its end, as a new report drops the
    // last one's text.
    std::vector<std::unique_ptr<BoxLikeWindow>> windows;
    double plain = 0;
    double keeping = 0;
    if (round % 2 == 0) {
      plain = scanSeconds(file, false, nullptr, windows, mf1);
      keeping = scanSeconds(file, true, nullptr, windows, mf1);
    } else {
      keeping = scanSeconds(file, true, nullptr, windows, mf1);
      plain = scanSeconds(file, false, nullptr, windows, mf1);
    }
    without.push_back(plain);
    with.push_back(keeping);
    ratio.push_back(keeping / plain);
  }

  std::vector<std::unique_ptr<BoxLikeWindow>> windows;
  scanSeconds(file, true, &last, windows, mf1);
  const kelvaro::SysExLines& lines = last->lines();
  if (lines.size() == 0) {
    std::fprintf(stderr, "%s: no SysEx lines\n", file.string().c_str());
    return 1;
  }

  // A line named as the pointer rests on it: lines spread evenly over the
  // report, each read back from the file and named.
  std::size_t named = 0;
  std::size_t bytesNamed = 0;
  const std::size_t step = std::max<std::size_t>(1, last->lineCount() / 2000);
  const auto start = Clock::now();
  for (std::size_t line = 0; line < last->lineCount(); line += step) {
    const auto message = lines.messageOn(line);
    if (!message) continue;
    if (!message->error.empty()) {
      std::fprintf(stderr, "%s\n", message->error.c_str());
      return 1;
    }
    bytesNamed += kelvaro::NameSysEx(message->bytes).name.size();
    ++named;
  }
  const double perLine =
      std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(named);

  const Spread w = spread(without);
  const Spread k = spread(with);
  const Spread r = spread(ratio);
  std::printf("%s: %zu report lines, %zu of them SysEx; %d paired rounds\n",
              file.filename().string().c_str(), last->lineCount(), lines.size(), rounds);
  std::printf("  %-44s min %8.3f  median %8.3f  max %8.3f s\n", "scan, report kept as the box does",
              w.min, w.median, w.max);
  std::printf("  %-44s min %8.3f  median %8.3f  max %8.3f s\n", "the same keeping the SysEx lines",
              k.min, k.median, k.max);
  std::printf("  %-44s min %8.3f  median %8.3f  max %8.3f x\n", "with / without", r.min, r.median,
              r.max);
  std::printf("  %-44s %8.1f MiB (the report itself: %.1f MiB)\n", "the SysEx lines kept",
              static_cast<double>(lines.memoryBytes()) / 1048576.0,
              static_cast<double>(last->memoryBytes()) / 1048576.0);
  std::printf("  %-44s %8.1f us (%zu lines; %zu bytes of names)\n",
              "a line named from the file, each", perLine * 1e6, named, bytesNamed);
  return 0;
}
