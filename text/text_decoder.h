// Lines of text from a MIDI file turned into UTF-8 in one encoding.
//
// - UTF-8: a line that is not valid UTF-8 reads as Windows-1252, the code
//   page such files were usually written in.
// - A single-byte encoding: a line whose bytes are valid UTF-8 stays UTF-8,
//   so files that mix the two keep reading right.
// - A two-byte encoding: every line is in it; their byte pairs are often
//   valid UTF-8 by chance.
// - Text read from UTF-16 events is kept as marked UTF-8 (see utf16_text.h)
//   and shows as it is in every encoding.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace kelvaro {

class Codec;

class TextDecoder {
 public:
  TextDecoder();  // UTF-8
  explicit TextDecoder(const TextEncoding& encoding);

  const TextEncoding& encoding() const { return encoding_; }
  // Appends the characters of one line (no CR LF inside) to out as UTF-8.
  void appendLine(std::string& out, std::string_view line) const;
  // The same for bytes that are all the file's own: a window that keeps
  // decoded text apart holds no marked runs among them.
  void appendText(std::string& out, std::string_view text) const;

 private:
  TextEncoding encoding_;
  std::shared_ptr<Codec> codec_;  // none for UTF-8 and Windows-1252
};

// Appends the Windows-1252 reading of the bytes to out as UTF-8.
void AppendWindows1252(std::string& out, std::string_view bytes);

// Text in encoding from, made readable in encoding to: UTF-8 for a UTF-8 or
// single-byte target (whose lines keep valid UTF-8 as it is), the target's own
// bytes for a two-byte one (a character it lacks becomes '?').
std::string TranscodeText(std::string_view bytes, const TextEncoding& from, const TextEncoding& to);

}  // namespace kelvaro
