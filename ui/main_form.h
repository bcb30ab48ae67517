// MainForm: the program's first window. Open chooses a MIDI file and writes
// its SysEx report into the report box; Lyrics shows the file's lyrics in
// LyricsForm; a click on the window's own surface ends the program. The
// report box names the SysEx message of a line in its tooltip, and its
// context menu checks the file shown for General MIDI in CheckForm.
#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "midifile/midi_file_component.h"
#include "report/report_window.h"
#include "report/sysex_lines.h"
#include "ui/encoding_menu.h"
#include "ui/run_progress.h"
#include "ui/surface_click.h"
#include "ui/text_box_encoding.h"
#include "ui/text_view.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

namespace kelvaro {

class CheckForm;
class Dialogs;
class LyricsForm;
class UiLoop;

class MainForm : public QWidget, private ReportWindow {
  Q_OBJECT

 public:
  MainForm(Dialogs& dialogs, UiLoop& loop);
  ~MainForm() override;

  // The file chosen last with Open; empty until then.
  const std::filesystem::path& currentFileName() const { return CurrentFileName; }
  // Absent until the first Lyrics command.
  LyricsForm* lyricsForm() const { return lyricsForm_.get(); }
  // Absent until the first check for General MIDI.
  CheckForm* checkForm() const { return checkForm_.get(); }

  // Opens a file as if it had been chosen with Open (a file given on the
  // command line).
  void OpenFile(const std::filesystem::path& file);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // A file dropped on the window or its report box opens as with Open.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void Form_Click();
  void Command1_Click();
  void Command2_Click();
  void mf1_Error(ErrorCode code, const std::string& message);
  // "Check for General MIDI...": the file the report shows, and the copy the
  // report wrote of it, checked in components of their own; the result in
  // CheckForm.
  void CheckForGeneralMidi();
  void PlaceCheckForm();

  void ScanChosenFile(const std::filesystem::path& file);
  bool AcceptDrag(QDropEvent* event);
  void DropFile(QDropEvent* event);
  void ShowProgress();
  void ShowNewFile();
  void EndProgram();
  bool Accepting() const;

  // ReportWindow
  TextEncoding fileEncoding(std::string_view fileBytes) override;
  void clearReport() override;
  void appendReport(std::string_view bytes) override;
  void appendOwnReport(std::string_view utf8) override;
  void appendDecodedReport(std::string_view utf8) override;
  bool writeNewFileChecked() override;
  bool replaceExistingFile(const std::filesystem::path& file) override;
  void newFileAlreadyThere(const std::filesystem::path& file) override;
  void sysExReported(std::string_view data) override;
  void yield() override;

  QPushButton* Command1;
  QPushButton* Command2;
  TextView* Text1;
  QCheckBox* Check1;
  MidiFileComponent mf1;
  std::filesystem::path CurrentFileName;

  Dialogs& dialogs_;
  UiLoop& loop_;
  std::filesystem::path lastFolder_;  // where the Open dialog starts
  EncodingChoice encodingChoice_;     // shared with the lyrics window
  TextBoxEncoding reportEncoding_;
  std::unique_ptr<LyricsForm> lyricsForm_;
  std::unique_ptr<CheckForm> checkForm_;
  QAction* checkAction_;
  // The file whose report the box shows, and the SysEx messages its lines
  // show; empty before a first report.
  std::filesystem::path shownFile_;
  SysExLines sysExLines_;
  bool copyShown_ = false;  // the report wrote its copy, or found it there
  bool busy_ = false;       // a scan or an extraction is running
  RunProgress progress_;
  int tracksStarted_ = 0;  // by the running scan
  SurfaceClick surfaceClick_;
  // Below the check box: the name of the copy the last scan wrote.
  QLabel* newFileLine_;
  bool newFileAsked_ = false;  // by the running scan, at its last look
  bool newFileFound_ = false;  // the copy was there already, byte for byte
  bool iconSet_ = false;       // after the first paint
};

}  // namespace kelvaro
