// Report and lyrics text arrives a few bytes at a time. Rebuilding a text
// box's whole text per line would cost time in proportion to the text, so the
// bytes are held here and added to the box in one piece whenever the event
// loop is about to run; the box then shows everything added so far.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "text/text_decoder.h"

class QPlainTextEdit;

namespace kelvaro {

class TextBoxFeed {
 public:
  explicit TextBoxFeed(QPlainTextEdit* box) : box_(box) {}

  // Empties the text; the box follows at the next flush.
  void clear();
  void append(std::string_view bytes);
  // Text appended from now on reads in this encoding.
  void setEncoding(const TextEncoding& encoding);
  // The whole text shown again in this encoding, from the bytes kept.
  void reshow(const TextEncoding& encoding);
  // Brings the box up to date and lets it paint. Lines are decoded one by
  // one (see display_text.h); a line continued later is decoded again whole.
  void flush();
  // The same before a yield, but the box paints at most every few dozen
  // milliseconds: a text box repaints all it shows on every change, which
  // would cost a thousand times the text for a file of many tracks.
  void flushForYield();

 private:
  using Clock = std::chrono::steady_clock;
  void update();
  void allowPainting(bool allowed);

  QPlainTextEdit* box_;
  TextDecoder decoder_;
  std::string text_;  // every byte since the last clear, to show again
  std::string pending_;
  bool clearPending_ = false;
  std::string openLine_;     // bytes of the box's last line
  int openLineLength_ = 0;   // its length in the box, in UTF-16 units
  Clock::time_point lastPainted_{};
};

}  // namespace kelvaro
