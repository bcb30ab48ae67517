// kelvaro_component_walk [benchmark flags] [FILE...]
// Times the full walk of each file through MidiFileComponent beside the bare
// decode loop over the same file, in the same run, and prints the ratio.
// Without files it takes every .mid in the benchmark data folder (make them
// with bench/make_data). --benchmark_repetitions=N makes the ratio one of
// medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/full_walk.h"
#include "midifile/midi_file_component.h"

namespace {

namespace fs = std::filesystem;
using kelvaro_bench::WalkTotals;

// Keeps the real time of each benchmark (the median when repeated) for the
// ratio table printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single) seconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    auto it = seconds_.find(name);
    return it == seconds_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

std::vector<fs::path> dataFiles(int argc, char** argv) {
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
  if (!files.empty()) return files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(KELVARO_BENCH_DATA, ec)) {
    if (entry.path().extension() == ".mid") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <class Walk>
void registerWalk(const std::string& name, const fs::path& file, const WalkTotals& totals,
                  Walk walk) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [file, totals, walk](benchmark::State& state) {
                                 for (auto _ : state) {
                                   WalkTotals t = walk(file);
                                   benchmark::DoNotOptimize(t);
                                 }
                                 state.counters["msgs/s"] = benchmark::Counter(
                                     static_cast<double>(totals.messages),
                                     benchmark::Counter::kIsIterationInvariantRate);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<fs::path> files = dataFiles(argc, argv);
  if (files.empty()) {
    std::fprintf(stderr, "no .mid files in %s: run bench/make_data first, or name files\n",
                 KELVARO_BENCH_DATA);
    return 2;
  }
  std::vector<std::string> names;
  for (const fs::path& file : files) {
    // Both walks must see the same messages, or the comparison means nothing.
    WalkTotals bare = kelvaro_bench::walkBare(file);
    WalkTotals component;
    try {
      component = kelvaro_bench::walkWithComponent(file);
    } catch (const kelvaro::MidiFileError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    if (!(bare == component)) {
      std::fprintf(stderr, "%s: the component and the bare loop disagree (messages %lld vs %lld)\n",
                   file.c_str(), static_cast<long long>(component.messages),
                   static_cast<long long>(bare.messages));
      return 1;
    }
    std::string name = file.stem().string();
    std::printf("%s: %lld tracks, %lld messages (largest track %lld), %lld SysEx, %lld bytes\n",
                name.c_str(), static_cast<long long>(bare.tracks),
                static_cast<long long>(bare.messages), static_cast<long long>(bare.largestTrack),
                static_cast<long long>(bare.sysex), static_cast<long long>(fs::file_size(file)));
    registerWalk("bare/" + name, file, bare, kelvaro_bench::walkBare);
    registerWalk("component/" + name, file, bare, kelvaro_bench::walkWithComponent);
    names.push_back(name);
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-24s %12s %12s %8s\n", "file", "bare ms", "component ms", "ratio");
  for (const std::string& name : names) {
    double bare = reporter.time("bare/" + name);
    double component = reporter.time("component/" + name);
    if (bare <= 0 || component <= 0) continue;  // filtered out
    std::printf("%-24s %12.2f %12.2f %7.2fx%s\n", name.c_str(), bare, component, component / bare,
                component / bare <= 1.5 ? "" : "  (over 1.5x)");
  }
  benchmark::Shutdown();
  return 0;
}
