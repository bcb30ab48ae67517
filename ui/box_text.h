// The text of a text box as it arrived, kept compactly: one string of bytes
// and where each line starts, so that a box of a million lines holds little
// more than the text itself and shows any line without reading the others.
//
// Each piece keeps its kind: bytes of the file, read in the file's encoding
// (and read again when it changes), or text already decoded (the program's
// own lines, UTF-16 events), UTF-8 whatever the encoding. Lines end at CR LF,
// wherever the pieces split it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class TextDecoder;

class BoxText {
 public:
  enum class Kind : std::uint8_t { FileBytes, Decoded };

  BoxText() { clear(); }

  void clear();
  void append(std::string_view bytes, Kind kind);

  // At least one: an empty text is one empty line.
  std::size_t lineCount() const { return lineStarts_.size(); }
  // The bytes of a line, without its CR LF (the last line without a CR that
  // may yet begin one).
  std::string_view lineBytes(std::size_t line) const;
  // The characters of a line as UTF-8, each piece read as its kind says.
  void appendLine(std::string& out, std::size_t line, const TextDecoder& decoder) const;
  std::size_t byteCount() const { return bytes_.size(); }
  // Bytes held, line starts and piece kinds included.
  std::size_t memoryBytes() const;

  // The lines with the most bytes, most first: the widest lines are among
  // them, so a box measures these rather than every line.
  const std::vector<std::size_t>& longestLines() const { return longest_; }

 private:
  struct Piece {
    std::size_t start;  // in bytes_
    Kind kind;
  };

  void lineEnded(std::size_t length);

  static constexpr std::size_t kLongestKept = 16;

  std::string bytes_;
  std::vector<std::size_t> lineStarts_;
  std::vector<Piece> pieces_;  // a new one only where the kind changes
  std::vector<std::size_t> longest_;
};

}  // namespace kelvaro
