// A lyrics window whose text goes out as it grows, rather than staying in a
// box: a run of line breaks multiplies the text many times over the file's
// bytes, so memory must not follow it.
//
// Only the text's start is held. At its end the extraction replaces the whole
// text by "There are no lyrics in this file" when it found no lyrics, and the
// text then holds only its header lines, which name the file once and so stay
// far below kHeldAtMost for any path a system can open (32767 UTF-16 units on
// Windows are under 100 KB of UTF-8). Text longer than that holds lyrics, and
// nothing will replace it: from there on it streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "lyrics/lyrics_window.h"

namespace kelvaro {

class StreamedLyricsWindow : public LyricsWindow {
 public:
  void setCaption(std::string_view utf8) override { caption_ = utf8; }
  void clearLyrics() override { held_.clear(); }
  void appendLyrics(std::string_view bytes) override {
    if (streaming_) {
      stream(bytes);
      return;
    }
    held_ += bytes;
    if (held_.size() > kHeldAtMost) startStreaming();
  }
  void showWindow() override {}
  void yield() override {}

 protected:
  // What goes ahead of the text (its caption), then the text held so far.
  void startStreaming() {
    begin();
    streaming_ = true;
    std::string held = std::move(held_);
    held_ = std::string();
    stream(held);
  }
  virtual void begin() = 0;
  virtual void stream(std::string_view bytes) = 0;

  bool streaming() const { return streaming_; }
  bool holdsText() const { return !held_.empty(); }
  const std::string& caption() const { return caption_; }

 private:
  static constexpr std::size_t kHeldAtMost = std::size_t{1} << 18;

  std::string caption_;
  std::string held_;
  bool streaming_ = false;
};

}  // namespace kelvaro
