// The dialogs the windows wait on: the Open dialog and the message box.
// Windows reach them only through this interface, so that tests can answer
// them without an event loop blocking.
#pragma once

#include <filesystem>
#include <optional>

class QString;
class QWidget;

namespace kelvaro {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Asks for an existing MIDI file, starting in folder (the current folder
  // when empty). Nothing when the user cancels.
  virtual std::optional<std::filesystem::path> chooseMidiFile(
      QWidget* parent, const std::filesystem::path& folder) = 0;
  // Shows text with only an OK button and waits for it.
  virtual void showMessage(QWidget* parent, const QString& text) = 0;
};

}  // namespace kelvaro
