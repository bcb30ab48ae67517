// Systems whose desktop is always there for a program the user starts
// (Windows).
#include "cli/gui_display.h"

namespace kelvaro {

bool FindGuiDisplay() { return true; }

}  // namespace kelvaro
