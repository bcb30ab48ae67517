// The dialogs the windows wait on: the Open dialog, the Save dialog of the
// lyrics, the message box and the question whether to replace a file.
// Windows reach them only through this interface, so that tests can answer
// them without an event loop blocking.
#pragma once

#include <filesystem>
#include <optional>

#include "lyrics/lyrics_file.h"

class QString;
class QWidget;

namespace kelvaro {

// The question asked before a file the user has is replaced.
QString ReplaceQuestion(const std::filesystem::path& file);

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Asks for an existing MIDI file, starting in folder (the current folder
  // when empty). Nothing when the user cancels.
  virtual std::optional<std::filesystem::path> chooseMidiFile(
      QWidget* parent, const std::filesystem::path& folder) = 0;
  // Asks where to save a song's lyrics and in which form (LRC, enhanced LRC,
  // plain text), proposing the file proposed in the LRC form. Nothing when
  // the user cancels. Replacing a file is asked apart (askYesNo).
  struct LyricsFileChoice {
    std::filesystem::path file;
    LyricsFileForm form = LyricsFileForm::Lrc;
  };
  virtual std::optional<LyricsFileChoice> chooseLyricsFile(
      QWidget* parent, const std::filesystem::path& proposed) = 0;
  // Shows text with only an OK button and waits for it.
  virtual void showMessage(QWidget* parent, const QString& text) = 0;
  // Asks the question with Yes and No, No the default; true for Yes.
  virtual bool askYesNo(QWidget* parent, const QString& question) = 0;
};

}  // namespace kelvaro
