// The encoding a text box shows its file's text in: the guess for the file,
// or the choice made by hand for that file. The box's context menu offers the choice
// (see encoding_menu.h), and a new choice shows the text again at once from
// the bytes the box keeps.
#pragma once

#include <QObject>
#include <filesystem>
#include <optional>
#include <string_view>

#include "text/text_encoding.h"

class QPoint;

namespace kelvaro {

class EncodingChoice;
class TextView;

class TextBoxEncoding : public QObject {
 public:
  TextBoxEncoding(TextView* box, EncodingChoice& choice);

  // Guesses from the file's bytes and reads what follows in the guess, or in
  // the choice when there is one; returns the encoding applied.
  TextEncoding fileEncoding(std::string_view fileBytes);
  // For a new text, from file: a file whose text is all ASCII is never
  // guessed, and reads as UTF-8.
  void reset(const std::filesystem::path& file);

 private:
  void showMenu(const QPoint& position);
  void reshow();

  TextView* box_;
  EncodingChoice& choice_;
  std::optional<TextEncoding> guess_;  // none before a file was read
  std::filesystem::path file_;         // whose text the box shows
};

}  // namespace kelvaro
