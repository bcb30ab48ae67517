#include "cli/program_arguments.h"

namespace kelvaro {

std::vector<std::filesystem::path> ProgramArguments(int argc, char** argv) {
  std::vector<std::filesystem::path> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

}  // namespace kelvaro
