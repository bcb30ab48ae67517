// StartWindows for the console program: the windows program takes over this
// process, with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "cli/start_windows.h"
#include "cli/windows_program.h"

namespace kelvaro {

int StartWindows(int, char** argv, const std::filesystem::path&) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv[0];
  const std::filesystem::path gui = WindowsProgramPath(self.parent_path(), KELVARO_GUI_FROM_BIN);
  execv(gui.c_str(), argv);
  const std::string message =
      "kelvaro: cannot start the windows (" + gui.string() + "): " + std::strerror(errno) + "\n";
  std::fputs(message.c_str(), stderr);
  return 1;
}

}  // namespace kelvaro
