// StartGui for the console program on Linux: the windows program takes over
// this process, with the same arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "cli/gui_display.h"
#include "cli/gui_program.h"
#include "cli/output_writer.h"
#include "cli/start_gui.h"

namespace kelvaro {

int StartGui(int, char** argv, const std::filesystem::path&) {
  if (!FindGuiDisplay()) return 1;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = argv[0];
  const std::filesystem::path gui = GuiProgramPath(self.parent_path(), KELVARO_GUI_FROM_BIN);
  execv(gui.c_str(), argv);
  WriteText(stderr, "kelvaro: cannot start the windows (" + gui.string() +
                        "): " + std::strerror(errno) + "\n");
  return 1;
}

}  // namespace kelvaro
