#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <exception>
#include <optional>
#include <system_error>

#include "gmcheck/gm_check.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"
#include "ui/activating_click.h"
#include "ui/app_icon.h"
#include "ui/busy_look.h"
#include "ui/check_form.h"
#include "ui/dialogs.h"
#include "ui/dropped_file.h"
#include "ui/end_keys.h"
#include "ui/enter_button.h"
#include "ui/first_place.h"
#include "ui/fonts.h"
#include "ui/lyrics_form.h"
#include "ui/qt_paths.h"
#include "ui/sysex_tip.h"
#include "ui/twips.h"
#include "ui/ui_loop.h"
#include "ui/visible_edges.h"

namespace kelvaro {
namespace {

// A check box that toggles wherever it is clicked, not only on its box and
// caption: a click on its empty part must not reach the window's surface.
class WholeCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The system's window colours: the background and text of a text area.
void useWindowColours(QWidget* widget) {
  widget->setBackgroundRole(QPalette::Base);
  widget->setForegroundRole(QPalette::Text);
  widget->setAutoFillBackground(true);
}

// Report lines and the controls above them stay in view.
constexpr int kMinimumHeightTwips = 1680 + 2400;

// A file checked in a component of its own, opened and closed here.
GmCheck CheckFile(const std::filesystem::path& file) {
  MidiFileComponent component;
  component.FilePath(file);
  component.Operation(kOperationOpen);
  GmCheck check = CheckForGm(component);
  component.Operation(kOperationClose);
  return check;
}

}  // namespace

MainForm::MainForm(Dialogs& dialogs, UiLoop& loop)
    // Each caption's first letter, underlined, is its Alt key.
    : Command1(new EnterButton(QStringLiteral("&Lyrics"), this)),
      Command2(new EnterButton(QStringLiteral("&Open"), this)),
      Text1(new TextView(this, TextView::View::FollowsEnd)),
      Check1(new WholeCheckBox(QStringLiteral("&Write new file?"), this)),
      dialogs_(dialogs),
      loop_(loop),
      reportEncoding_(Text1, encodingChoice_),
      checkAction_(new QAction(tr("Check for &General MIDI..."), this)),
      newFileLine_(new QLabel(this)) {
  setObjectName(QStringLiteral("MainForm"));
  Command1->setObjectName(QStringLiteral("Command1"));
  Command2->setObjectName(QStringLiteral("Command2"));
  Text1->setObjectName(QStringLiteral("Text1"));
  Check1->setObjectName(QStringLiteral("Check1"));

  setWindowTitle(QStringLiteral("Kelvaro"));
  setFont(FormFont());
  useWindowColours(this);
  useWindowColours(Check1);
  // Edges drawn for the theme's window colour may vanish on this one.
  auto* edges = new VisibleEdgeStyle;
  edges->setParent(this);
  Check1->setStyle(edges);
  Text1->setStyle(edges);
  newFileLine_->setObjectName(QStringLiteral("NewFileLine"));
  newFileLine_->setTextFormat(Qt::PlainText);
  useWindowColours(newFileLine_);

  // Designed in twips; controls keep their places when the window is resized.
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  auto place = [&](QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY),
                        TwipsToPixels(width, dpiX), TwipsToPixels(height, dpiY));
  };
  place(Command1, 7680, 120, 1215, 495);
  place(Command2, 7680, 720, 1215, 495);
  place(Text1, 0, 1680, 9855, 6015);
  place(Check1, 120, 960, 7095, 255);
  place(newFileLine_, 120, 1275, 7095, 255);
  newFileLine_->hide();
  resize(TwipsToPixels(9840, dpiX), TwipsToPixels(7695, dpiY));
  // The controls never move, so the window keeps them in reach: as wide as
  // designed (the buttons and the report box's scroll bar) and as high as the
  // controls above the report box and some lines of it. Growing or maximizing
  // would only add surface, where every click ends the program: no larger
  // than designed (window managers that keep a maximize button against the
  // hint below, as openbox does, then maximize to that size), and no
  // maximize button.
  setMinimumSize(TwipsToPixels(9840, dpiX), TwipsToPixels(kMinimumHeightTwips, dpiY));
  setMaximumSize(size());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // First shown clear of the place the lyrics window will take.
  const QScreen* screenShown = screen();
  move(MainFormFirstPlace({screenShown->geometry(), screenShown->availableGeometry(), size(),
                           Command1->geometry() | Command2->geometry(),
                           Check1->geometry() | newFileLine_->geometry(),
                           LyricsForm::InnerSize(dpiX, dpiY), FrameAllowance(dpiX, dpiY),
                           QPoint(TwipsToPixels(1470, dpiX), TwipsToPixels(495, dpiY))}));

  Text1->setFont(ReportFont());
  Text1->setPlainText(QStringLiteral("Text1"));

  setTabOrder(Command1, Command2);
  setTabOrder(Command2, Text1);
  setTabOrder(Text1, Check1);
  Command1->setFocus();

  Command1->setAccessibleDescription(tr("Shows the lyrics of the file opened last"));
  Command2->setAccessibleDescription(
      tr("Chooses a MIDI file and writes its report into the report box"));
  Text1->setAccessibleName(tr("Report"));
  Text1->setAccessibleDescription(
      tr("The header, tracks and SysEx messages of the file opened last"));
  Check1->setAccessibleDescription(
      tr("When checked, Open also writes a copy of the file whose first SysEx message is "
         "General MIDI System On"));

  setAcceptDrops(true);
  // The report box takes dropped text as any text box does; dropped files
  // are the window's.
  Text1->viewport()->installEventFilter(this);

  // A SysEx line's tooltip names the whole message, read back from the file
  // when the pointer rests on it.
  Text1->setLineToolTip([this](std::size_t line) {
    const std::optional<SysExLines::Message> message = sysExLines_.messageOn(line);
    if (!message) return QString();
    if (!message->error.empty()) return QString::fromStdString(DisplayText(message->error));
    return SysExTip(message->bytes);
  });
  checkAction_->setObjectName(QStringLiteral("CheckForGeneralMidi"));
  // For the file the report shows, and not while a command runs.
  checkAction_->setEnabled(false);
  Text1->addContextAction(checkAction_);
  connect(Text1, &TextView::contextMenuOpening, this,
          [this] { checkAction_->setEnabled(!shownFile_.empty() && Accepting()); });
  connect(checkAction_, &QAction::triggered, this, &MainForm::CheckForGeneralMidi);

  auto* openKeys = new QShortcut(QKeySequence::Open, this);
  connect(openKeys, &QShortcut::activated, this, &MainForm::Command2_Click);
  auto* endKeys = new QShortcut(this);
  endKeys->setKeys(EndKeys());
  connect(endKeys, &QShortcut::activated, this, [this] {
    if (!loop_.ending()) EndProgram();
  });

  connect(Command1, &QPushButton::clicked, this, &MainForm::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &MainForm::Command2_Click);
  mf1.onError([this](ErrorCode code, const std::string& message) { mf1_Error(code, message); });

  new ActivatingClick(*this);

  Form_Load();
}

MainForm::~MainForm() = default;

void MainForm::Form_Load() { CurrentFileName.clear(); }

bool MainForm::Accepting() const { return !busy_ && !loop_.ending(); }

void MainForm::Command2_Click() {
  if (!Accepting()) return;
  std::optional<std::filesystem::path> chosen;
  {
    BusyScope busy(busy_);
    chosen = dialogs_.chooseMidiFile(this, lastFolder_);
  }
  // Cancel ends the command with nothing changed: no rescan, no rewrite.
  if (!chosen || chosen->empty() || loop_.ending()) return;
  ScanChosenFile(*chosen);
}

void MainForm::OpenFile(const std::filesystem::path& file) {
  if (!Accepting()) return;
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
  if (absolute.empty()) absolute = file;
  // A name typed with '/' at a Windows prompt is shown with backslashes, as
  // the rest of the system shows it.
  ScanChosenFile(absolute.make_preferred());
}

void MainForm::ScanChosenFile(const std::filesystem::path& file) {
  BusyScope busy(busy_);
  BusyLook look(*this, {Command1, Command2});
  CurrentFileName = file;
  lastFolder_ = file.parent_path();
  progress_.start();
  tracksStarted_ = 0;
  // The caption is back once the scan ends, however it ends.
  struct CaptionRestorer {
    QWidget& window;
    ~CaptionRestorer() { window.setWindowTitle(QStringLiteral("Kelvaro")); }
  } restoreCaption{*this};
  newFileLine_->hide();
  newFileAsked_ = false;
  newFileFound_ = false;
  try {
    ScanFile(CurrentFileName, mf1, *this);
    ShowNewFile();
  } catch (const ProgramEnding&) {
    return;  // the windows are gone already
  } catch (const MidiFileError&) {
    // mf1_Error has shown the message.
  } catch (const std::exception& e) {
    Text1->refresh();
    dialogs_.showMessage(this, QString::fromStdString(DisplayText(e.what())));
  }
  Text1->refresh();
}

void MainForm::Command1_Click() {
  if (!Accepting()) return;
  BusyScope busy(busy_);
  BusyLook look(*this, {Command1, Command2});
  if (!lyricsForm_) {
    lyricsForm_ = std::make_unique<LyricsForm>(dialogs_, loop_, encodingChoice_);
    connect(lyricsForm_.get(), &LyricsForm::endKeysPressed, this, [this] {
      if (!loop_.ending()) EndProgram();
    });
  }
  try {
    lyricsForm_->LyricsCommand(CurrentFileName);
  } catch (const ProgramEnding&) {
    // The windows are gone already.
  }
}

void MainForm::CheckForGeneralMidi() {
  if (!Accepting() || shownFile_.empty()) return;
  std::optional<GmCheck> check;
  std::optional<CopyCheck> copyCheck;
  const std::filesystem::path copy = NewFileName(shownFile_);
  {
    BusyScope busy(busy_);
    BusyLook look(*this, {Command1, Command2});
    try {
      check = CheckFile(shownFile_);
      if (copyShown_) {
        GmCheck ofCopy = CheckFile(copy);
        GmCopyComparison comparison = CompareWithCopy(*check, ofCopy);
        copyCheck =
            CopyCheck{QStringFromPath(copy.filename()), std::move(ofCopy), std::move(comparison)};
      }
    } catch (const std::exception& e) {
      // The original's check is still shown when only the copy failed.
      dialogs_.showMessage(this, QString::fromStdString(DisplayText(e.what())));
    }
  }
  if (!check || loop_.ending()) return;
  if (!checkForm_) {
    checkForm_ = std::make_unique<CheckForm>();
    connect(checkForm_.get(), &CheckForm::endKeysPressed, this, [this] {
      if (!loop_.ending()) EndProgram();
    });
    PlaceCheckForm();
  }
  checkForm_->ShowCheck(QStringFromPath(shownFile_.filename()), *check, copyCheck);
  checkForm_->show();
  checkForm_->raise();
  checkForm_->activateWindow();
}

// Clear of this window and of the lyrics window, where it is or where it
// will first open.
void MainForm::PlaceCheckForm() {
  const QScreen* screenShown = screen();
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  const QMargins frame = FrameAllowance(dpiX, dpiY);
  const QSize lyricsInner = LyricsForm::InnerSize(dpiX, dpiY);
  const QRect lyrics =
      lyricsForm_ && lyricsForm_->isVisible()
          ? lyricsForm_->frameGeometry()
          : QRect(LyricsFormFirstPlace(screenShown->geometry(), lyricsInner.width()),
                  lyricsInner.grownBy(frame));
  checkForm_->move(
      CheckFormFirstPlace({screenShown->availableGeometry(), CheckForm::InnerSize(dpiX, dpiY),
                           frame, frameGeometry(), lyrics}));
}

void MainForm::mf1_Error(ErrorCode, const std::string& message) {
  Text1->refresh();
  dialogs_.showMessage(this, QString::fromStdString(DisplayText(message)));
}

void MainForm::Form_Click() { EndProgram(); }

// Ends at once: both windows go, and a running scan or extraction stops at
// its next yield, before writing anything more.
void MainForm::EndProgram() {
  if (lyricsForm_) lyricsForm_->hide();
  if (checkForm_) checkForm_->hide();
  hide();
  loop_.endProgram();
}

// The focus ring shows from the start, not only after the first Tab: the
// window is driven from the keyboard too. Showing a window clears the mark.
void MainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setAttribute(Qt::WA_KeyboardFocusChange);
}

// The icon's pictures are decoded once the window has been drawn: a window
// system takes every size of it when it is set, which would hold back the
// window's first appearance. Dialogs take it from the application.
void MainForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (iconSet_) return;
  iconSet_ = true;
  QTimer::singleShot(0, this, [this] {
    const QIcon icon = AppIcon();
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
  });
}

void MainForm::mousePressEvent(QMouseEvent* event) {
  surfaceClick_.press(*this, *event);
  QWidget::mousePressEvent(event);
}

void MainForm::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = surfaceClick_.release(*this, *event);
  QWidget::mouseReleaseEvent(event);
  if (click && !loop_.ending()) Form_Click();
}

// Closing by the frame ends the program as a click does, rather than leaving
// a hidden lyrics window running.
void MainForm::closeEvent(QCloseEvent* event) {
  event->accept();
  EndProgram();
}

TextEncoding MainForm::fileEncoding(std::string_view fileBytes) {
  return reportEncoding_.fileEncoding(fileBytes);
}

void MainForm::clearReport() {
  Text1->clear();
  reportEncoding_.reset(CurrentFileName);
  // The component has just read the file whole.
  shownFile_ = CurrentFileName;
  sysExLines_.start(shownFile_);
  copyShown_ = false;
}

// The line just added is the box's last.
void MainForm::sysExReported(std::string_view sysExData) {
  sysExLines_.add(Text1->lineCount() - 1, sysExData, mf1.FileBytes());
}

void MainForm::appendReport(std::string_view bytes) { Text1->appendFileBytes(bytes); }

void MainForm::appendOwnReport(std::string_view utf8) { Text1->appendDecoded(utf8); }

void MainForm::appendDecodedReport(std::string_view utf8) { Text1->appendDecoded(utf8); }

bool MainForm::writeNewFileChecked() {
  newFileAsked_ = Check1->isChecked();
  return newFileAsked_;
}

// A scan that ends without a failure has written the copy when the check box
// was checked at its last look. The user learns the copy's name without a
// box to close and without a line in the report, which is the file's.
void MainForm::ShowNewFile() {
  if (!newFileAsked_) return;
  copyShown_ = true;
  const std::filesystem::path written = NewFileName(CurrentFileName);
  const QString name = QStringFromPath(written.filename());
  newFileLine_->setText(newFileFound_ ? tr("Copy already there: %1").arg(name)
                                      : tr("New file written: %1").arg(name));
  newFileLine_->setToolTip(QDir::toNativeSeparators(QStringFromPath(written)));
  newFileLine_->show();
}

// No keeps the file there and writes no copy, so no copy is announced. The
// question comes with the whole report on screen.
bool MainForm::replaceExistingFile(const std::filesystem::path& file) {
  Text1->refresh();
  const bool replace = dialogs_.askYesNo(this, ReplaceQuestion(file));
  if (!replace) newFileAsked_ = false;
  return replace;
}

void MainForm::newFileAlreadyThere(const std::filesystem::path&) { newFileFound_ = true; }

void MainForm::yield() {
  ++tracksStarted_;
  ShowProgress();
  // The box is brought up to date only for a pass of the event loop, which
  // may paint it or run something that reads it.
  if (loop_.eventsDue()) {
    Text1->refreshForFrame();
    loop_.runEvents();
  }
  loop_.throwIfEnding();
}

// The scan yields as each track begins: the tracks before it are done.
void MainForm::ShowProgress() {
  if (!mf1.isOpen()) return;
  const auto title =
      progress_.title(QStringLiteral("Kelvaro"), tracksStarted_ - 1, mf1.TrackCount());
  if (title) setWindowTitle(*title);
}

bool MainForm::AcceptDrag(QDropEvent* event) {
  if (!Accepting() || !DroppedFile(event->mimeData())) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

// Opened after the drop is done, so that the program the file came from is
// not kept waiting by the scan.
void MainForm::DropFile(QDropEvent* event) {
  if (!AcceptDrag(event)) {
    event->ignore();
    return;
  }
  const std::filesystem::path file = *DroppedFile(event->mimeData());
  QTimer::singleShot(0, this, [this, file] { OpenFile(file); });
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!AcceptDrag(event)) event->ignore();
}

void MainForm::dragMoveEvent(QDragMoveEvent* event) {
  if (!AcceptDrag(event)) event->ignore();
}

void MainForm::dropEvent(QDropEvent* event) { DropFile(event); }

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!DroppedFile(drop->mimeData())) break;
        if (event->type() == QEvent::Drop) {
          DropFile(drop);
        } else if (!AcceptDrag(drop)) {
          drop->ignore();
        }
        return true;  // a file's URL is not text for the report
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kelvaro
