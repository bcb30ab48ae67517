// The real dialogs, and the setup of each, kept apart so that tests can look
// at a configured dialog without running it.
#pragma once

#include <memory>

#include "ui/dialogs.h"

class QFileDialog;
class QMessageBox;

namespace kelvaro {

class QtDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> chooseMidiFile(QWidget* parent,
                                                      const std::filesystem::path& folder) override;
  std::optional<LyricsFileChoice> chooseLyricsFile(QWidget* parent,
                                                   const std::filesystem::path& proposed) override;
  void showMessage(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& question) override;
};

// "Open MIDI File", existing files only, with two filters that take their
// patterns in any letter case: first "MIDI Files (*.mid;*.kar)", then "All
// MIDI files (*.mid *.midi *.kar *.rmi)".
void ConfigureOpenMidiDialog(QFileDialog& dialog, const std::filesystem::path& folder);

// "Save Lyrics As", a new or existing file, with one filter for each form:
// "LRC (*.lrc)", "Enhanced LRC (*.lrc)", "Plain text (*.txt)"; the proposed
// file in the first. The dialog does not ask before replacing: the window
// does, as it does for the copy.
void ConfigureSaveLyricsDialog(QFileDialog& dialog, const std::filesystem::path& proposed);

// A box titled "Kelvaro" with the warning icon, the plain text and only an OK
// button: the windows show failures only.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text);

// The same box with the question, Yes and No buttons, No the default and the
// answer to Escape, so that a hasty Enter replaces nothing.
std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& question);

}  // namespace kelvaro
