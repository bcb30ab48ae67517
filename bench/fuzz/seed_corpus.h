// The fuzzer's seed corpus: small files made with the tests' SMF builder,
// one for each shape the component must read (well-formed, lenient, broken).
// The fuzz run writes them to a folder; the replay test feeds them to the
// harness directly.
#pragma once

#include <string>
#include <vector>

namespace kelvaro_fuzz {

struct Seed {
  std::string name;  // a file name: what the bytes show
  std::string bytes;
};

std::vector<Seed> SeedCorpus();

}  // namespace kelvaro_fuzz
