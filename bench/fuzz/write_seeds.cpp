// kelvaro_fuzz_seeds DIR: writes the seed corpus into DIR, one file a seed.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/fuzz/seed_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvaro_fuzz_seeds DIR\n");
    return 2;
  }
  std::filesystem::path dir(argv[1]);
  // Creates DIR and any missing parents. A folder that already exists is accepted.
  std::filesystem::create_directories(dir);
  for (const auto& seed : kelvaro_fuzz::SeedCorpus()) {
    // Each seed becomes NAME.mid. The trunc flag overwrites a file left by an earlier run.
    std::ofstream out(dir / (seed.name + ".mid"), std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    // The first failed write ends the run with status 1, and the seeds before it stay written.
    if (!out) {
      std::fprintf(stderr, "kelvaro_fuzz_seeds: cannot write %s\n", (dir / seed.name).c_str());
      return 1;
    }
  }
  return 0;
}
