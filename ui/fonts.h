// The two fonts of the windows. Each is asked for by its classic name with a
// style hint, so a machine without it still gets a sans-serif or a monospace
// font; the report must stay monospace for its columns to line up.
#pragma once

#include <QFont>

namespace kelvaro {

// "MS Sans Serif" 8.25 pt bold: the windows, buttons, check box and lyrics.
QFont FormFont();
// "Courier" 9.75 pt: the report box.
QFont ReportFont();

}  // namespace kelvaro
