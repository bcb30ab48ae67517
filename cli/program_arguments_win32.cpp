// shellapi.h needs what windows.h declares, so it comes after it, where
// sorting would not leave it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "cli/program_arguments.h"

namespace kelvaro {

// argv holds the arguments in the ANSI code page; the wide command line has
// them all.
std::vector<std::filesystem::path> ProgramArguments(int, char**) {
  std::vector<std::filesystem::path> arguments;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.emplace_back(wide[i]);
    LocalFree(wide);
  }
  return arguments;
}

}  // namespace kelvaro
