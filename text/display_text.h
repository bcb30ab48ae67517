// Text from a MIDI file, held as bytes (one character per byte, lines ended by
// CR LF), turned into UTF-8 for showing. Each line is read in the file's
// encoding by a TextDecoder (see text_decoder.h); without one, a line whose
// bytes are valid UTF-8 is taken as UTF-8, any other line as Windows-1252.
// ASCII reads the same in every encoding and is copied as it is.
#pragma once

#include <string>
#include <string_view>

#include "text/text_decoder.h"
#include "text/utf8.h"

namespace kelvaro {

// Appends the characters of one line (no CR LF inside) to out as UTF-8.
void AppendDisplayLine(std::string& out, std::string_view line);
void AppendDisplayLine(std::string& out, std::string_view line, const TextDecoder& decoder);
// The same for a line's bytes that are all the file's own (no marked runs).
void AppendDisplayBytes(std::string& out, std::string_view bytes, const TextDecoder& decoder);

// The whole text with each line decoded on its own and lines joined by "\n".
std::string DisplayText(std::string_view bytes);
std::string DisplayText(std::string_view bytes, const TextDecoder& decoder);

// The same conversion for text that arrives in pieces, a CR LF possibly split
// between two of them, appended to out with "\n" for each CR LF. The ASCII
// start of a line reads the same in every encoding and goes out at once; from
// its first other byte on, a line is held until its end decides how it reads.
class DisplayTextStream {
 public:
  explicit DisplayTextStream(std::string& out);
  // The decoder must outlive the stream, or the next setDecoder.
  DisplayTextStream(std::string& out, const TextDecoder& decoder);
  void setDecoder(const TextDecoder& decoder);
  void feed(std::string_view bytes);
  // Appends what is held of the last line, without a "\n" after it.
  void finish();
  // Drops what is held, for a caller that starts its output afresh.
  void reset();
  // Whether the open line is held until its end.
  bool holdsLine() const { return !held_.empty(); }

 private:
  void addToLine(std::string_view bytes);
  void endLine();

  std::string& out_;
  const TextDecoder* decoder_ = nullptr;
  std::string held_;        // the open line from its first non-ASCII byte
  bool crPending_ = false;  // the last piece ended in CR
};

}  // namespace kelvaro
