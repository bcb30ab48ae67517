// kelvaro_make_midi [--events N] [--tracks N] [--sysex N] [--lyrics N] [--seed S] OUTPUT
// Writes a large, realistic Standard MIDI File for the benchmarks and prints
// what it holds.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/generator/smf_generator.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kelvaro_make_midi [--events N] [--tracks N] [--sysex N] [--lyrics N] "
               "[--seed S] OUTPUT\n"
               "  --events N  events in the file, End of Track included (default 30000)\n"
               "  --tracks N  MTrk chunks, the tempo track included (default 20)\n"
               "  --sysex N   F0 SysEx messages among the events (default 20)\n"
               "  --lyrics N  lyric and karaoke text events added to the first instrument track\n"
               "              (default 0)\n"
               "  --seed S    seed of the generator (default 1)\n");
  return 2;
}

// Accepts only a whole decimal number with nothing after it. "12x" fails on the leftover
// character, an empty string fails on end == text, and a value past 2^64 − 1 fails on ERANGE.
// errno is cleared first because strtoull sets it only on error. A leading '-' is refused, since
// strtoull would otherwise wrap a negative value to a huge one.
bool parseNumber(const char* text, std::uint64_t& value) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno || end == text || *end || text[0] == '-') return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kelvaro_bench::GeneratorOptions options;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::uint64_t* target = nullptr;
    // --tracks is read into this 64-bit temporary so that values too large for an int can be
    // range-checked before narrowing.
    std::uint64_t tracks = 0;
    if (!std::strcmp(arg, "--events"))
      target = &options.events;
    else if (!std::strcmp(arg, "--sysex"))
      target = &options.sysex;
    else if (!std::strcmp(arg, "--lyrics"))
      target = &options.lyrics;
    else if (!std::strcmp(arg, "--seed"))
      target = &options.seed;
    else if (!std::strcmp(arg, "--tracks"))
      target = &tracks;
    if (target) {
      // An option with no value after it, or with a bad one, prints the usage and exits with 2.
      if (++i == argc || !parseNumber(argv[i], *target)) return usage();
      if (target == &tracks) {
        // The MThd track count is a 16-bit field, and the generator needs the tempo track plus at
        // least one instrument track.
        if (tracks < 2 || tracks > 65535) {
          std::fprintf(stderr, "kelvaro_make_midi: --tracks takes 2 to 65535\n");
          return 2;
        }
        options.tracks = static_cast<int>(tracks);
      }
    } else if (arg[0] == '-' || output) {
      return usage();
    } else {
      output = arg;
    }
  }
  if (!output) return usage();

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "kelvaro_make_midi: cannot create %s: %s\n", output, std::strerror(errno));
    return 1;
  }
  kelvaro_bench::GeneratedFacts facts = kelvaro_bench::generateSmf(options, out);
  // close flushes what generateSmf wrote, so the stream check after it also catches a failed
  // flush.
  out.close();
  if (!out) {
    std::fprintf(stderr, "kelvaro_make_midi: writing %s failed\n", output);
    return 1;
  }
  // The track count comes from options because GeneratedFacts does not carry one.
  std::printf("%s: %llu bytes, %d tracks, %llu events (largest track %llu), %llu SysEx\n", output,
              static_cast<unsigned long long>(facts.bytes), options.tracks,
              static_cast<unsigned long long>(facts.events),
              static_cast<unsigned long long>(facts.largestTrackEvents),
              static_cast<unsigned long long>(facts.sysex));
  return 0;
}
