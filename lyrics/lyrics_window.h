// What the lyrics extraction needs from the window that shows the lyrics. The
// same extraction serves the lyrics window, the command line and the tests.
//
// Caption and text are bytes, one character per byte; a window decodes them
// for display. Lines are separated by CR LF.
#pragma once

#include <string_view>

namespace kelvaro {

class LyricsWindow {
 public:
  virtual ~LyricsWindow() = default;
  virtual void setCaption(std::string_view bytes) = 0;
  // Replaces the lyrics text by the empty string.
  virtual void clearLyrics() = 0;
  // Appends bytes to the lyrics text. Costs time in proportion to the bytes.
  virtual void appendLyrics(std::string_view bytes) = 0;
  // Shows the window without waiting (modeless).
  virtual void showWindow() = 0;
  // Lets the user interface process its pending events.
  virtual void yield() = 0;
};

}  // namespace kelvaro
