// StartGui for a build without the windows: the command line still does all
// of its work, and says where the windows come from.
#include <cstdio>

#include "cli/output_writer.h"
#include "cli/start_gui.h"

namespace kelvaro {

int StartGui(int, char**, const std::filesystem::path&) {
  WriteText(stderr,
            "kelvaro: this build has no windows; use --report or --lyrics (see --help),\n"
            "or build with the windows (Qt 6, -DKELVARO_WITH_GUI=ON) to get them\n");
  return 2;
}

}  // namespace kelvaro
