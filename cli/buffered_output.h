// A file's output gathered in memory and sent on in large blocks: a report
// can run to hundreds of thousands of lines, and a write per line would cost
// more than the scan.
#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "cli/control_escapes.h"

namespace kelvaro {

// Where a file's text goes as it is made, in blocks: false when it could not
// be taken (the output failed or the run stopped); nothing more is sent then.
using TextSink = std::function<bool(std::string_view bytes)>;

class BufferedOutput {
 public:
  // Room for a block and the piece that completes it, so that the buffer is
  // not moved (and briefly held twice) as it fills. With escapeControls,
  // the controls beyond ASCII are escaped in each block sent (see
  // EscapeUnicodeControls): blocks end between characters.
  explicit BufferedOutput(TextSink sink, bool escapeControls = false)
      : sink_(std::move(sink)), escapeControls_(escapeControls) {
    text_.reserve(kBlock + kBlock / 2);
  }
  std::string& text() { return text_; }
  void writeIfLarge() {
    if (text_.size() >= kBlock) write();
  }
  void write() {
    if (text_.empty()) return;
    if (escapeControls_) EscapeUnicodeControls(text_);
    if (error_ == 0) {
      errno = 0;
      if (!sink_(text_)) error_ = errno != 0 ? errno : EIO;
    }
    text_.clear();
  }
  // Sends the rest; false when any block could not be sent.
  bool close() {
    write();
    return error_ == 0;
  }
  const char* reason() const { return std::strerror(error_); }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;

  TextSink sink_;
  bool escapeControls_;
  std::string text_;
  int error_ = 0;
};

}  // namespace kelvaro
