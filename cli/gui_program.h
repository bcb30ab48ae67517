// Where the console program finds the windows program on Linux, where they
// are two programs in a Linux layout: installed, in the libexec folder reached
// from the console program's folder (bin/); in the build tree, beside it.
#pragma once

#include <filesystem>

namespace kelvaro {

// fromProgramFolder leads from the console program's folder to the installed
// windows program's folder (as "../libexec/kelvaro"). The installed program
// is taken when it is there and executable; otherwise the one beside.
std::filesystem::path GuiProgramPath(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& fromProgramFolder);

}  // namespace kelvaro
