#include "cli/json_windows.h"

#include "text/display_text.h"

namespace kelvaro {

void StreamedJsonLyrics::appendLyrics(std::string_view bytes) {
  if (lines_) {
    take(bytes);
    return;
  }
  held_ += bytes;
  if (held_.size() > kHeldAtMost) startLines();
}

void StreamedJsonLyrics::finish() {
  if (!lines_) startLines();
  // The text begins with CR LF, as every line added to it does; what follows
  // the last CR LF is the last line.
  if (!skippedFirst_ && line_.empty()) skippedFirst_ = true;
  addLine(line_);
  lines_->end();
  output_.text() += '}';
}

void StreamedJsonLyrics::abandon() {
  if (!lines_) return;
  lines_->end();
  output_.text() += '}';
}

void StreamedJsonLyrics::startLines() {
  if (object_ != nullptr) object_->key("lyrics");
  object_ = nullptr;
  std::string& text = output_.text();
  text += "{\"caption\":";
  AppendJson(text, Json(DisplayText(caption_)));
  text += ",\"lines\":";
  lines_.emplace(output_);
  std::string held = std::move(held_);
  held_ = std::string();
  take(held);
}

// Lines end at CR LF; a CR at the end of a piece waits for the next.
void StreamedJsonLyrics::take(std::string_view bytes) {
  line_ += bytes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line_.find("\r\n", start);
    if (end == std::string::npos) break;
    const std::string_view line = std::string_view(line_).substr(start, end - start);
    if (!skippedFirst_) {
      skippedFirst_ = true;
      if (!line.empty()) addLine(line);
    } else {
      addLine(line);
    }
    start = end + 2;
  }
  line_.erase(0, start);
}

void StreamedJsonLyrics::addLine(std::string_view line) {
  shownLine_.clear();
  AppendDisplayLine(shownLine_, line, encoding_.decoder());
  lines_->addString(shownLine_);
}

}  // namespace kelvaro
