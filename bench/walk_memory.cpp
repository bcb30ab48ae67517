// kelvaro_walk_memory [--bare] FILE...
// Walks each file once (through MidiFileComponent, or the bare loop with
// --bare), each in a fresh child process so peaks do not mix, and prints the
// peak resident memory beside the budget: the file's size plus 6 bytes per
// message of its largest track ("largest", in messages). "peak" is the
// process's whole high-water mark; "used" is that less the high-water mark
// after a warm-up walk of a tiny file (code, library state): what the file
// costs. ru_maxrss counts in KiB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/full_walk.h"

namespace {

long maxRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

kelvaro_bench::WalkTotals walk(const std::filesystem::path& file, bool bare) {
  return bare ? kelvaro_bench::walkBare(file) : kelvaro_bench::walkWithComponent(file);
}

// A walk of a one-track file first, so that the code and the library state a
// walk needs are resident before the baseline is read.
void warmUp(bool bare) {
  static constexpr unsigned char kTiny[] = {
      'M', 'T', 'h', 'd', 0, 0,    0,    6, 0,   0, 0,    1, 0,    96, 'M',  'T',  'r', 'k',
      0,   0,   0,   13,  0, 0xFF, 0x03, 1, 'x', 0, 0xF0, 1, 0xF7, 0,  0xFF, 0x2F, 0};
  auto path = std::filesystem::temp_directory_path() /
              ("kelvaro-warm-up-" + std::to_string(getpid()) + ".mid");
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(kTiny, 1, sizeof kTiny, f);
    std::fclose(f);
    walk(path, bare);
  }
  std::filesystem::remove(path);
}

// Runs in the child: walk, then print one line of figures.
int measure(const std::filesystem::path& file, bool bare) {
  kelvaro_bench::WalkTotals totals;
  long before = 0;
  try {
    warmUp(bare);
    before = maxRssKiB();
    totals = walk(file, bare);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  long peak = maxRssKiB();
  double sizeKiB = static_cast<double>(std::filesystem::file_size(file)) / 1024.0;
  double budgetKiB = sizeKiB + 6.0 * static_cast<double>(totals.largestTrack) / 1024.0;
  double usedKiB = static_cast<double>(peak - before);
  std::printf("%-20s %-9s %10.0f %9lld %10.0f %10ld %10.0f %+9.0f\n", file.stem().c_str(),
              bare ? "bare" : "component", sizeKiB, static_cast<long long>(totals.largestTrack),
              budgetKiB, peak, usedKiB, usedKiB - budgetKiB);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool bare = false;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--bare"))
      bare = true;
    else
      files.emplace_back(argv[i]);
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: kelvaro_walk_memory [--bare] FILE...\n");
    return 2;
  }
  std::printf("%-20s %-9s %10s %9s %10s %10s %10s %9s\n", "file", "walk", "file KiB", "largest",
              "budget KiB", "peak KiB", "used KiB", "vs budget");
  std::fflush(stdout);
  int status = 0;
  for (const auto& file : files) {
    pid_t child = fork();
    if (child == 0) {
      int rc = measure(file, bare);
      std::fflush(stdout);
      _exit(rc);
    }
    int result = 0;
    if (child < 0 || waitpid(child, &result, 0) < 0 || !WIFEXITED(result) || WEXITSTATUS(result))
      status = 1;
  }
  return status;
}
