// The lyrics window's icon: a note beside lines of text, drawn here so that
// it scales cleanly to every size a desktop asks for.
#pragma once

#include <QIcon>

namespace kelvaro {

QIcon LyricsIcon();

}  // namespace kelvaro
