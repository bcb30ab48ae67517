// StartWindows for a build without the windows: the command line still does
// all of its work, and says where the windows come from.
#include <cstdio>

#include "cli/output_writer.h"
#include "cli/start_windows.h"

namespace kelvaro {

int StartWindows(int, char**, const std::filesystem::path&) {
  OutputWriter err(stderr);
  err.write(
      "kelvaro: this build has no windows; use --report or --lyrics (see --help),\n"
      "or build with the windows (Qt 6, -DKELVARO_WITH_UI=ON) to get them\n");
  err.flush();
  return 2;
}

}  // namespace kelvaro
