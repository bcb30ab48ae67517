// Whether the windows have a display to show on. Without one Qt stops the
// program with a core dump, so the programs that start the windows ask first.
// One file for each kind of system implements it.
#pragma once

namespace kelvaro {

// true when there is a display; otherwise false, after saying on standard
// error what to do instead.
bool FindGuiDisplay();

}  // namespace kelvaro
