// kelvaro_make_collection [--files N] [--seed S] FOLDER
// Writes a collection of small songs as karaoke and MIDI collections hold
// them: folders of 500 songs, sizes from a few KB to about 100 KB (most of
// them small), some .kar and some upper-case names. The same options give
// the same files. Prints the number of files, their bytes and the largest.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/generator/smf_generator.h"

namespace {

constexpr int kFilesPerFolder = 500;
constexpr double kFewestEvents = 800;
constexpr double kMostEvents = 28000;

int usage() {
  std::fprintf(stderr, "usage: kelvaro_make_collection [--files N] [--seed S] FOLDER\n");
  return 2;
}

// A number in [0, 1) from the file's number, the same on every machine.
double unit(std::uint64_t n, std::uint64_t salt) {
  std::uint64_t x = (n + 1) * 0x9E3779B97F4A7C15ull ^ salt * 0xD1B54A32D192ED03ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<double>(x >> 11) / static_cast<double>(1ull << 53);
}

}  // namespace

int main(int argc, char** argv) {
  long files = 20000;
  std::uint64_t seed = 1;
  const char* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--files") && i + 1 < argc) {
      files = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (argv[i][0] == '-' || folder) {
      return usage();
    } else {
      folder = argv[i];
    }
  }
  if (!folder || files < 1) return usage();

  unsigned long long totalBytes = 0;
  unsigned long long largest = 0;
  for (long n = 0; n < files; ++n) {
    const auto un = static_cast<std::uint64_t>(n);
    kelvaro_bench::GeneratorOptions options;
    // Log-uniform: most songs are small, a few reach 100 KB.
    options.events = static_cast<std::uint64_t>(
        kFewestEvents * std::pow(kMostEvents / kFewestEvents, unit(un, seed)));
    options.tracks = 2 + static_cast<int>(unit(un, seed + 1) * 15);
    options.sysex = static_cast<std::uint64_t>(unit(un, seed + 2) * 6);
    options.seed = seed * 1000003 + un;

    char name[64];
    const bool karaoke = n % 5 == 0;
    const bool upper = n % 7 == 0;
    std::snprintf(name, sizeof name, "album%03ld/%s%05ld.%s", n / kFilesPerFolder,
                  upper ? "SONG" : "song", n,
                  karaoke ? (upper ? "KAR" : "kar") : (upper ? "MID" : "mid"));
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const kelvaro_bench::GeneratedFacts facts = kelvaro_bench::generateSmf(options, out);
    out.close();
    if (!out) {
      std::fprintf(stderr, "kelvaro_make_collection: writing %s failed\n", path.string().c_str());
      return 1;
    }
    totalBytes += facts.bytes;
    if (facts.bytes > largest) largest = facts.bytes;
  }
  std::printf("%s: %ld files, %llu bytes, largest %llu bytes\n", folder, files, totalBytes,
              largest);
  return 0;
}
