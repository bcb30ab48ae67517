/*
 * Turns a song's lyrics into the text of a file of their own and writes it. Plain text runs the
 * window extraction into KeptLyrics, which keeps the raw text and the decoder, then renders it as
 * the window shows it. LRC forms take the lines from ReadTimedLyrics and format them with LrcText.
 * SaveLyricsFile first refuses a target that is the song itself, then builds the text and writes
 * it atomically.
 */
#include "lyrics/lyrics_file.h"

#include <system_error>

#include "lyrics/lrc_text.h"
#include "lyrics/lyrics_extraction.h"
#include "midifile/atomic_file_write.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "text/display_text.h"
#include "text/own_text.h"

namespace kelvaro {
namespace {

// The window's text as the window keeps it: the file's bytes with its own
// text marked among them, read in the window's encoding.
class KeptLyrics : public LyricsWindow {
 public:
  explicit KeptLyrics(const std::optional<TextEncoding>& chosen) : chosen_(chosen) {}
  TextEncoding fileEncoding(std::string_view fileBytes) override {
    // A chosen encoding wins over the guess, and each call replaces the decoder, so the text is
    // read in the encoding last answered.
    decoder_ = TextDecoder(chosen_ ? *chosen_ : LyricsWindow::fileEncoding(fileBytes));
    return decoder_.encoding();
  }
  void setCaption(std::string_view) override {}
  // The extraction clears the text before its header lines, and again only
  // to say that the file has no lyrics.
  void clearLyrics() override {
    text_.clear();
    ++clears_;
  }
  void appendLyrics(std::string_view bytes) override { text_ += bytes; }
  void appendOwnLyrics(std::string_view utf8) override { AppendOwnText(text_, utf8); }
  void showWindow() override {}
  void yield() override {}

  const std::string& text() const { return text_; }
  const TextDecoder& decoder() const { return decoder_; }
  // The extraction clears once before its header lines and a second time only to report no lyrics,
  // so exactly one clear means lyrics were found. Zero clears, as when ShowLyrics skips an empty
  // FilePath, also counts as no lyrics.
  bool hasLyrics() const { return clears_ == 1; }

 private:
  // A reference, not a copy: the optional must outlive the window, as song.encoding does during
  // plainText.
  const std::optional<TextEncoding>& chosen_;
  TextDecoder decoder_;
  std::string text_;
  int clears_ = 0;
};

std::string noLyricsMessage(const std::filesystem::path& song) {
  return PathUtf8(song) + ": there are no lyrics in this file, so nothing was written";
}

std::string plainText(const SongSource& song) {
  MidiFileComponent mf1;
  mf1.FilePath(song.path);
  // When the song is given as bytes they go to the component, and the path still names the song in
  // messages.
  if (song.bytes) mf1.OpenBytes(*song.bytes);
  KeptLyrics window(song.encoding);
  ShowLyrics(mf1, window);
  if (!window.hasLyrics()) throw NoLyricsError(noLyricsMessage(song.path));
  std::string text = DisplayText(window.text(), window.decoder());
  // Every line is added after a CR LF, so the shown text starts with a line break. Dropping that
  // break and ending with one turns the separators into line ends.
  if (text.starts_with('\n')) text.erase(0, 1);
  text += '\n';
  return text;
}

}  // namespace

std::filesystem::path LrcFileName(const std::filesystem::path& song) {
  std::filesystem::path name = song;
  name.replace_extension(".lrc");
  return name;
}

std::string LyricsFileText(const SongSource& song, LyricsFileForm form) {
  if (form == LyricsFileForm::PlainText) return plainText(song);
  const TimedLyrics lyrics = ReadTimedLyrics(song);
  // No timed lines, even after leading empty lines are dropped, means there are no lyrics to
  // write.
  if (lyrics.lines.empty()) throw NoLyricsError(noLyricsMessage(song.path));
  return LrcText(lyrics, form == LyricsFileForm::EnhancedLrc ? LrcForm::EnhancedLrc : LrcForm::Lrc);
}

void WriteLyricsFile(const std::filesystem::path& target, const std::string& text,
                     ExistingFile existing) {
  AtomicWrite how;
  how.existing = existing;
  const auto failure = WriteFileAtomically(
      target,
      [&text](const ByteSink& sink) {
        // The whole text reaches the sink in a single call.
        sink(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      },
      how);
  if (failure) {
    throw MidiFileError(ErrorCode::WriteFailed, PathUtf8(target) + ": cannot write: " + *failure);
  }
}

void SaveLyricsFile(const SongSource& song, LyricsFileForm form,
                    const std::filesystem::path& target, ExistingFile existing) {
  // Lyrics saved over the song would lose it, whatever was agreed.
  std::error_code same;
  // With an error_code, a target that does not exist yet gives false instead of throwing. The
  // check is skipped when the song comes as bytes.
  if (!song.bytes && std::filesystem::equivalent(target, song.path, same)) {
    throw LyricsError(PathUtf8(target) +
                      ": cannot save the lyrics there: that is the song itself; nothing was "
                      "written");
  }
  WriteLyricsFile(target, LyricsFileText(song, form), existing);
}

}  // namespace kelvaro
