// A Linux desktop is an X11 or Wayland server, named in the environment;
// QT_QPA_PLATFORM names another way to show the windows (offscreen, vnc).
#include <cstdio>
#include <cstdlib>

#include "cli/gui_display.h"
#include "cli/output_writer.h"

namespace kelvaro {

bool FindGuiDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  WriteText(stderr,
            "kelvaro: no display to show the windows on; use --report or --lyrics, or set "
            "QT_QPA_PLATFORM=offscreen\n");
  return false;
}

}  // namespace kelvaro
