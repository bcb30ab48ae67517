// StartWindows for the console program: the windows program beside it takes
// over this process, with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "cli/start_windows.h"

namespace kelvaro {

int StartWindows(int, char** argv, const std::filesystem::path&) {
  std::error_code error;
  std::filesystem::path gui = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) gui = argv[0];
  gui.replace_filename("kelvaro-gui");
  execv(gui.c_str(), argv);
  const std::string message =
      "kelvaro: cannot start the windows (" + gui.string() + "): " + std::strerror(errno) + "\n";
  std::fputs(message.c_str(), stderr);
  return 1;
}

}  // namespace kelvaro
