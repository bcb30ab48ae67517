// Twips, the unit the windows are laid out in: 1440 to the logical inch, so
// 15 to a pixel at 96 DPI.
#pragma once

#include <cmath>

namespace kelvaro {

inline constexpr double kTwipsPerInch = 1440.0;

inline int TwipsToPixels(double twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline double PixelsToTwips(int pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

}  // namespace kelvaro
