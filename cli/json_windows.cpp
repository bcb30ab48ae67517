#include "cli/json_windows.h"

#include "text/display_text.h"

namespace kelvaro {

void JsonLyrics::clearLyrics() {
  StreamedLyricsWindow::clearLyrics();
  times_.clear();
  announced_.reset();
}

// Every CR LF starts a line of the member, one in the program's own text and
// in the file's alike.
void JsonLyrics::appendLyrics(std::string_view bytes) {
  for (std::size_t at = bytes.find("\r\n"); at != std::string_view::npos;
       at = bytes.find("\r\n", at + 2)) {
    const TimeRun place = announced_ ? *announced_ : TimeRun{0, 0, 1};
    announced_.reset();
    if (!times_.empty() && times_.back().track == place.track && times_.back().tick == place.tick) {
      ++times_.back().count;
    } else {
      times_.push_back(place);
    }
  }
  StreamedLyricsWindow::appendLyrics(bytes);
}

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
  output_.text() += ",\"times\":";
  JsonArrayWriter times(output_);
  const TempoMap tempo = ticks_.tempoMap();
  for (const TimeRun& run : times_) {
    Json time(nullptr);
    if (run.track != 0 && tempo.hasTime()) {
      // Seconds to the millisecond.
      const std::int64_t millis = (tempo.micros(run.track, run.tick) + 500) / 1000;
      time = Json(static_cast<double>(millis) / 1000.0);
    }
    for (std::size_t i = 0; i < run.count; ++i) times.add(time);
  }
  times.end();
  output_.text() += '}';
}

void JsonLyrics::abandon() {
  if (!streaming()) return;
  if (!linesEnded_) lines_->end();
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
