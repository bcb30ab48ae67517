#include "cli/console_windows.h"

#include "cli/control_escapes.h"
#include "cli/copy_policy.h"

namespace kelvaro {
namespace {

// A piece with its control bytes escaped, in buffer. Every piece but a line
// break alone is the text of a line: the scan and the extraction add each
// line break on its own, and it stays one.
std::string_view escapedPiece(std::string_view bytes, std::string& buffer) {
  if (bytes == "\r\n") return bytes;
  buffer.clear();
  AppendEscapedControlBytes(buffer, bytes);
  return buffer;
}

}  // namespace

// The scan clears the box before its first line, when nothing is out yet.
void ConsoleReport::clearReport() {
  output_.text().clear();
  decoder_.reset();
  empty_ = true;
}

void ConsoleReport::appendReport(std::string_view bytes) {
  if (bytes.empty()) return;
  if (run_.escapeControls) bytes = escapedPiece(bytes, escaped_);
  empty_ = false;
  decoder_.feed(bytes);
  output_.writeIfLarge();
}

bool ConsoleReport::replaceExistingFile(const std::filesystem::path& file) {
  return MayReplace(run_.copy, file, scanned_);
}

void ConsoleReport::finish() {
  if (empty_) return;
  decoder_.finish();
  output_.text().push_back('\n');
}

void ConsoleLyrics::appendLyrics(std::string_view bytes) {
  StreamedLyricsWindow::appendLyrics(escape_ ? escapedPiece(bytes, escaped_) : bytes);
}

void ConsoleLyrics::finish() {
  if (!streaming()) {
    if (!holdsText()) {
      writeCaption();
      return;
    }
    startStreaming();
  }
  decoder_.finish();
  output_.text().push_back('\n');
}

void ConsoleLyrics::writeCaption() {
  if (caption().empty()) return;
  output_.text() += escape_ ? EscapeControls(DisplayText(caption())) : DisplayText(caption());
  output_.text().push_back('\n');
}

// In pieces, so that one long line does not gather in the output at once.
// Once the decoder holds a line (from its first byte that is not ASCII, as
// only its end decides how it reads), the rest of the line goes in at once,
// held once rather than grown piece by piece, and the output makes room for
// it beforehand (three bytes at most for each), so that it is not moved while
// it grows.
void ConsoleLyrics::stream(std::string_view bytes) {
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, kPiece);
    if (decoder_.holdsLine()) {
      const std::size_t lineEnd = bytes.find("\r\n");
      piece = lineEnd == std::string_view::npos ? bytes : bytes.substr(0, lineEnd + 2);
      output_.text().reserve(output_.text().size() + 3 * piece.size());
    }
    decoder_.feed(piece);
    output_.writeIfLarge();
    bytes.remove_prefix(piece.size());
  }
}

}  // namespace kelvaro
