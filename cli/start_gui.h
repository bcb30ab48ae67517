// Starting the windows from main(). The console runs must not pay for loading
// Qt, so on Linux `kelvaro` is a small program that hands the windows over to
// `kelvaro-gui` (gui_handover.cpp); elsewhere one program does both
// (ui/gui_start.cpp). A build without Qt says where the windows come from
// (no_gui.cpp).
#pragma once

#include <filesystem>

namespace kelvaro {

// Shows the windows (opening file when it is not empty) and returns the exit
// status once they are done. argv is main()'s, for handing over unchanged.
int StartGui(int argc, char** argv, const std::filesystem::path& file);

}  // namespace kelvaro
