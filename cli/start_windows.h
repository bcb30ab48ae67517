// Starting the windows from main(). The console runs must not pay for loading
// Qt, so on Linux `kelvaro` is a small program that hands the windows over to
// `kelvaro-gui` beside it; elsewhere one program does both.
#pragma once

#include <filesystem>

namespace kelvaro {

// Shows the windows (opening file when it is not empty) and returns the exit
// status once they are done. argv is main()'s, for handing over unchanged.
int StartWindows(int argc, char** argv, const std::filesystem::path& file);

}  // namespace kelvaro
