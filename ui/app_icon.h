// The application's icon: a note over a waveform, the same picture as the
// theme icon the desktop entry names. The lyrics window has its own.
#pragma once

#include <QIcon>

namespace kelvaro {

QIcon AppIcon();

}  // namespace kelvaro
