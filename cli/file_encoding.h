// The encoding the command line reads one file's text in: the one named by
// --encoding, or else the guess from the file's own text, made when the file
// first shows text outside ASCII.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"
#include "text/text_encoding.h"

namespace kelvaro {

class FileEncoding {
 public:
  // name: --encoding's NAME, already checked; empty for the guess.
  explicit FileEncoding(const std::string& name) {
    if (!name.empty()) chosen_ = FindEncoding(name);
  }
  const TextDecoder& decoderFor(std::string_view fileBytes) {
    decoder_ = TextDecoder(chosen_ ? *chosen_ : GuessFileEncoding(fileBytes));
    decided_ = true;
    return decoder_;
  }
  // The same, and the stream reads what follows in it.
  TextEncoding streamIn(DisplayTextStream& stream, std::string_view fileBytes) {
    stream.setDecoder(decoderFor(fileBytes));
    return decoder_.encoding();
  }
  // UTF-8 until decoderFor: text that never needed it is ASCII, which reads
  // the same in every encoding.
  const TextDecoder& decoder() const { return decoder_; }
  // Whether decoderFor has settled the encoding, and whether it was guessed
  // rather than chosen by name.
  bool decided() const { return decided_; }
  bool guessed() const { return !chosen_; }
  // The encoding the text is read in: the one settled, or else the one
  // chosen, or UTF-8, which ASCII text reads the same as any other.
  TextEncoding inForce() const {
    if (decided_) return decoder_.encoding();
    return chosen_ ? *chosen_ : Utf8Encoding();
  }

 private:
  std::optional<TextEncoding> chosen_;
  TextDecoder decoder_;
  bool decided_ = false;
};

}  // namespace kelvaro
