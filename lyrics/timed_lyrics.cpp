#include "lyrics/timed_lyrics.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"
#include "text/utf16_text.h"

namespace kelvaro {
namespace {

// A line break or other control character inside a line would start a line
// of its own in an LRC file: it shows as a space.
void flattenControls(std::string& text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
}

// The syllables of a line as UTF-8. The line is read whole, as the window
// reads it (whether a line is UTF-8 is decided on the whole line), with a
// control byte the line lacks put between the syllables, which reads as
// itself in every encoding and falls between whole characters.
std::vector<TimedSyllable> syllablesOf(const TimedLyricLine& line, const TextDecoder& decoder) {
  std::vector<TimedSyllable> syllables;
  if (line.syllables.empty()) return syllables;
  char separator = 0;
  for (char c = 1; c < 0x20; ++c) {
    if (c != '\t' && c != '\n' && c != '\r' && line.bytes.find(c) == std::string_view::npos) {
      separator = c;
      break;
    }
  }
  std::vector<std::string> texts;
  if (separator != 0) {
    std::string marked;
    for (std::size_t i = 0; i < line.syllables.size(); ++i) {
      const std::size_t begin = line.syllables[i].offset;
      const std::size_t end =
          i + 1 < line.syllables.size() ? line.syllables[i + 1].offset : line.bytes.size();
      if (i > 0) marked.push_back(separator);
      marked.append(line.bytes.substr(begin, end - begin));
    }
    std::string shown;
    decoder.appendLine(shown, marked);
    std::size_t start = 0;
    for (;;) {
      const std::size_t at = shown.find(separator, start);
      texts.push_back(shown.substr(start, at - start));
      if (at == std::string::npos) break;
      start = at + 1;
    }
  }
  // A line holding every control byte, or a decoder that lost one: each
  // syllable read alone.
  if (texts.size() != line.syllables.size()) {
    texts.clear();
    for (std::size_t i = 0; i < line.syllables.size(); ++i) {
      const std::size_t begin = line.syllables[i].offset;
      const std::size_t end =
          i + 1 < line.syllables.size() ? line.syllables[i + 1].offset : line.bytes.size();
      std::string& text = texts.emplace_back();
      decoder.appendLine(text, line.bytes.substr(begin, end - begin));
    }
  }
  // Bytes before the first syllable (none today) belong to it.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    flattenControls(texts[i]);
    syllables.push_back({line.syllables[i].micros, std::move(texts[i])});
  }
  return syllables;
}

// Text of the file outside the lines (a title, a track name) read as the
// lines are: UTF-16 by its mark, a tag's encoding, else the file's.
std::string tagText(std::string_view bytes, const TextDecoder& decoder) {
  std::string held;
  if (NeedsEncoding(bytes)) {
    if (const auto utf16 = FindUtf16Text(bytes, decoder.encoding())) {
      held = MarkedUtf8(Utf16ToUtf8(*utf16));
    } else if (const EncodingTag tag = FindEncodingTag(bytes); tag.length != 0) {
      held = TranscodeText(bytes.substr(tag.length), *tag.encoding, decoder.encoding());
    } else {
      held = bytes;
    }
  } else {
    held = bytes;
  }
  std::string text;
  decoder.appendLine(text, held);
  flattenControls(text);
  // Tags are one short line: spaces around them are the file's padding.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Takes the timed lines, read into UTF-8 as they come, and keeps the encoding
// the text is read in; the window's text itself is not wanted. Lines before
// the encoding is first asked for hold ASCII alone, which reads the same in
// every encoding.
class TimedLineCollector : public LyricsWindow {
 public:
  explicit TimedLineCollector(const std::optional<TextEncoding>& chosen) : chosen_(chosen) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    if (!told_) {
      decoder_ = TextDecoder(chosen_ ? *chosen_ : LyricsWindow::fileEncoding(fileBytes));
      told_ = true;
    }
    return decoder_.encoding();
  }
  void setCaption(std::string_view) override {}
  void clearLyrics() override {}
  void appendLyrics(std::string_view) override {}
  void appendOwnLyrics(std::string_view) override {}
  void timedLine(const TimedLyricLine& line) override {
    lines_.push_back({line.micros, syllablesOf(line, decoder_)});
  }
  void showWindow() override {}
  void yield() override {}

  std::vector<TimedLine>& lines() { return lines_; }
  bool encodingTold() const { return told_; }
  const TextDecoder& decoder() const { return decoder_; }

 private:
  const std::optional<TextEncoding>& chosen_;
  TextDecoder decoder_;
  bool told_ = false;
  std::vector<TimedLine> lines_;
};

std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string TimedLine::text() const {
  std::string joined;
  for (const TimedSyllable& syllable : syllables) joined += syllable.text;
  return joined;
}

TimedLyrics ReadTimedLyrics(const SongSource& song) {
  MidiFileComponent mf1;
  mf1.FilePath(song.path);
  if (song.bytes) mf1.OpenBytes(*song.bytes);
  TimedLineCollector collector(song.encoding);
  const SongFacts facts = ShowTimedLyrics(mf1, collector, LyricSource::Song);
  if (!facts.tempo.hasTime()) {
    throw LyricsError(PathUtf8(song.path) +
                      ": the lyrics have no times: " + facts.tempo.noTimeCause());
  }
  // Lyrics in ASCII never asked for the encoding; tags outside ASCII read in
  // the one the file's text is guessed to be in.
  const bool tagsNeedEncoding =
      std::any_of(facts.titleLines.begin(), facts.titleLines.end(), NeedsEncoding) ||
      (facts.firstTrackName && NeedsEncoding(*facts.firstTrackName)) ||
      (facts.language && NeedsEncoding(*facts.language));
  if (!collector.encodingTold() && tagsNeedEncoding) {
    mf1.FilePath(song.path);
    if (song.bytes) mf1.OpenBytes(*song.bytes);
    mf1.Operation(kOperationOpen);
    collector.fileEncoding(mf1.FileBytes());
    mf1.Operation(kOperationClose);
  }
  const TextDecoder& decoder = collector.decoder();

  TimedLyrics lyrics;
  lyrics.lines = std::move(collector.lines());
  // Lines of several tracks come track by track.
  std::stable_sort(lyrics.lines.begin(), lyrics.lines.end(),
                   [](const TimedLine& a, const TimedLine& b) { return a.micros < b.micros; });
  // Empty lines before the first words (a karaoke text that starts with a
  // paragraph mark) would clear a screen that is empty already.
  const auto firstWords =
      std::find_if(lyrics.lines.begin(), lyrics.lines.end(),
                   [](const TimedLine& line) { return !line.syllables.empty(); });
  lyrics.lines.erase(lyrics.lines.begin(), firstWords);

  if (!facts.titleLines.empty()) {
    lyrics.title = nonEmpty(tagText(facts.titleLines[0], decoder));
    if (facts.titleLines.size() > 1)
      lyrics.artist = nonEmpty(tagText(facts.titleLines[1], decoder));
  } else if (facts.firstTrackName) {
    lyrics.title = nonEmpty(tagText(*facts.firstTrackName, decoder));
  }
  if (facts.language) lyrics.language = nonEmpty(tagText(*facts.language, decoder));
  lyrics.lengthMicros = facts.endMicros;
  return lyrics;
}

}  // namespace kelvaro
