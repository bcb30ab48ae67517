#include "cli/json_windows.h"

#include "text/display_text.h"

namespace kelvaro {

void JsonLyrics::finish() {
  if (!streaming()) startStreaming();
  if (!linesEnded_) {
    // The text begins with CR LF, as every line added to it does; what
    // follows the last CR LF is the last line.
    if (!skippedFirst_ && line_.empty()) skippedFirst_ = true;
    addLine(line_);
    lines_->end();
    linesEnded_ = true;
  }
  if (times_) {
    times_->end();
    times_.reset();
  }
  output_.text() += '}';
}

LyricsWindow& JsonLyrics::beginTimes() {
  if (!streaming()) startStreaming();
  if (!skippedFirst_ && line_.empty()) skippedFirst_ = true;
  addLine(line_);
  lines_->end();
  linesEnded_ = true;
  output_.text() += ",\"times\":";
  times_.emplace(output_, encoding_);
  return *times_;
}

void JsonLyrics::Times::appendLyrics(std::string_view bytes) {
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", at + 2)) {
    if (!announced_) {
      ++waitingNulls_;
      continue;
    }
    for (; waitingNulls_ > 0; --waitingNulls_) times_.add(nullptr);
    // Seconds to the millisecond.
    times_.add(static_cast<double>((*announced_ + 500) / 1000) / 1000.0);
    announced_.reset();
  }
}

void JsonLyrics::Times::end() {
  for (; waitingNulls_ > 0; --waitingNulls_) times_.add(nullptr);
  times_.end();
}

void JsonLyrics::abandon() {
  if (!streaming()) return;
  if (!linesEnded_) lines_->end();
  if (times_) times_->end();
  output_.text() += '}';
}

void JsonLyrics::begin() {
  if (object_ != nullptr) object_->key("lyrics");
  object_ = nullptr;
  std::string& text = output_.text();
  text += "{\"caption\":";
  AppendJson(text, Json(DisplayText(caption())));
  text += ",\"lines\":";
  lines_.emplace(output_);
}

void JsonLyrics::stream(std::string_view bytes) {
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

void JsonLyrics::addLine(std::string_view line) {
  shownLine_.clear();
  AppendDisplayLine(shownLine_, line, encoding_.decoder());
  lines_->addString(shownLine_);
}

}  // namespace kelvaro
