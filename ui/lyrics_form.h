// LyricsForm: the lyrics of the current file in a large cyan text box that
// can be read, scrolled, selected and copied but not changed. Created by the
// first Lyrics command, then only hidden and shown; it hides on Esc, on a
// click on its surface and when closed by its frame.
#pragma once

#include <QWidget>
#include <filesystem>
#include <string>
#include <string_view>

#include "lyrics/lyrics_window.h"
#include "midifile/midi_file_component.h"
#include "ui/activating_click.h"
#include "ui/surface_click.h"
#include "ui/text_box_encoding.h"
#include "ui/text_view.h"

namespace kelvaro {

class Dialogs;
class EncodingChoice;
class UiLoop;

class LyricsForm : public QWidget, private LyricsWindow {
  Q_OBJECT

 public:
  // Loads the window (Form_Load) without showing it.
  // The encoding chosen by hand is the program's, shared with the main window.
  LyricsForm(Dialogs& dialogs, UiLoop& loop, EncodingChoice& encodingChoice);
  ~LyricsForm() override;

  // The inner size the window is designed with.
  static QSize InnerSize(double dpiX, double dpiY);

  // The lyrics command: the file's lyrics into the window, then the window
  // shown, modeless. A failure is trapped after its message box, leaving the
  // text added so far; ProgramEnding passes through.
  void LyricsCommand(const std::filesystem::path& currentFileName);

 signals:
  // Ctrl+Q, Ctrl+W or the platform's Quit or Close keys: the program ends,
  // as from the main window.
  void endKeysPressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  void Form_Resize();
  void Form_Activate();
  void Form_Click();
  bool Form_KeyDown(int key);  // true when the key is used up
  void mf1_Error(ErrorCode code, const std::string& message);
  // "Save Lyrics As...": the lyrics shown, as LRC, enhanced LRC or plain
  // text, in a file the user chooses (song.lrc beside the song proposed).
  void SaveLyricsAs();
  void UseReadableColours();

  // LyricsWindow
  TextEncoding fileEncoding(std::string_view fileBytes) override;
  void setCaption(std::string_view bytes) override;
  void clearLyrics() override;
  void appendLyrics(std::string_view bytes) override;
  void appendOwnLyrics(std::string_view utf8) override;
  void appendDecodedLyrics(std::string_view utf8) override;
  void showWindow() override;
  void yield() override;

  TextView* Text1;
  MidiFileComponent mf1;

  Dialogs& dialogs_;
  UiLoop& loop_;
  TextBoxEncoding lyricsEncoding_;
  SurfaceClick surfaceClick_;
  ActivatingClick* activatingClick_;
  std::filesystem::path shownFile_;  // whose lyrics the box shows
  bool extracting_ = false;
};

}  // namespace kelvaro
