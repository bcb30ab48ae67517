#include "ui/lyrics_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <cmath>
#include <exception>
#include <memory>

#include "lyrics/lyrics_extraction.h"
#include "lyrics/lyrics_file.h"
#include "text/display_text.h"
#include "ui/activating_click.h"
#include "ui/dialogs.h"
#include "ui/end_keys.h"
#include "ui/first_place.h"
#include "ui/fonts.h"
#include "ui/lyrics_icon.h"
#include "ui/readable_text.h"
#include "ui/twips.h"
#include "ui/ui_loop.h"

namespace kelvaro {
namespace {

const QColor kCyan(0, 255, 255);

constexpr double kTwipsBelowTextBox = 400;
// What the text box keeps when the window is too low for the rule.
constexpr double kSmallestTextBoxTwips = 100;

}  // namespace

LyricsForm::LyricsForm(Dialogs& dialogs, UiLoop& loop, EncodingChoice& encodingChoice)
    : Text1(new TextView(this)),
      dialogs_(dialogs),
      loop_(loop),
      lyricsEncoding_(Text1, encodingChoice) {
  setObjectName(QStringLiteral("LyricsForm"));
  Text1->setObjectName(QStringLiteral("Text1"));
  setAttribute(Qt::WA_QuitOnClose, false);

  setWindowTitle(QStringLiteral("Quavertide - Lyrics Display"));
  setWindowIcon(LyricsIcon());
  setFont(FormFont());

  UseReadableColours();
  setAutoFillBackground(true);

  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  resize(InnerSize(dpiX, dpiY));
  Text1->setGeometry(0, 0, TwipsToPixels(8535, dpiX), TwipsToPixels(5400, dpiY));
  // The window sees every key before the text box.
  Text1->installEventFilter(this);
  Text1->setAccessibleName(tr("Lyrics"));
  Text1->setAccessibleDescription(tr("The song's lyrics, line by line; they cannot be changed"));

  mf1.onError([this](ErrorCode code, const std::string& message) { mf1_Error(code, message); });

  activatingClick_ = new ActivatingClick(*this);
  auto* save = new QAction(tr("&Save Lyrics As..."), this);
  save->setObjectName(QStringLiteral("SaveLyricsAs"));
  save->setShortcut(QKeySequence::Save);
  save->setShortcutContext(Qt::WindowShortcut);
  addAction(save);
  Text1->addContextAction(save);
  connect(save, &QAction::triggered, this, &LyricsForm::SaveLyricsAs);
  auto* endKeys = new QShortcut(this);
  endKeys->setKeys(EndKeys());
  connect(endKeys, &QShortcut::activated, this, &LyricsForm::endKeysPressed);

  Form_Load();
}

LyricsForm::~LyricsForm() = default;

// Cyan behind the system's window-text colour; a dark theme's light text
// gives way to black there.
void LyricsForm::UseReadableColours() {
  QPalette colours = QApplication::palette(this);
  const QColor text = ReadableTextColour(colours.color(QPalette::Text), kCyan);
  colours.setColor(QPalette::Window, kCyan);
  colours.setColor(QPalette::Base, kCyan);
  colours.setColor(QPalette::WindowText, text);
  colours.setColor(QPalette::Text, text);
  setPalette(colours);
  // The scroll bars keep the theme's colours: a dark theme draws its light
  // arrows for its own dark buttons, and they fade where cyan shows through.
  for (QScrollBar* bar : {Text1->verticalScrollBar(), Text1->horizontalScrollBar()}) {
    bar->setPalette(QApplication::palette(bar));
  }
}

QSize LyricsForm::InnerSize(double dpiX, double dpiY) {
  return {TwipsToPixels(8550, dpiX), TwipsToPixels(6030, dpiY)};
}

// Top centre of the screen, a twentieth of its height down.
void LyricsForm::Form_Load() {
  move(LyricsFormFirstPlace(screen()->geometry(), frameGeometry().width()));
}

void LyricsForm::LyricsCommand(const std::filesystem::path& currentFileName) {
  mf1.FilePath(currentFileName);
  shownFile_ = currentFileName;
  BusyScope extracting(extracting_);
  try {
    ShowLyrics(mf1, *this);
  } catch (const MidiFileError&) {
    // mf1_Error has shown the message.
  } catch (const std::exception& e) {
    Text1->refresh();
    dialogs_.showMessage(this, QString::fromStdString(DisplayText(e.what())));
  }
  Text1->refresh();
  loop_.throwIfEnding();
  show();
  raise();
  activatingClick_->activate();
}

void LyricsForm::SaveLyricsAs() {
  // Saved from the file, as the box shows it: wait for the box to be full.
  if (extracting_ || loop_.ending()) return;
  if (shownFile_.empty()) {
    dialogs_.showMessage(this, tr("There are no lyrics to save: no file was opened."));
    return;
  }
  const std::optional<Dialogs::LyricsFileChoice> choice =
      dialogs_.chooseLyricsFile(this, LrcFileName(shownFile_));
  if (!choice || choice->file.empty()) return;
  std::error_code error;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(choice->file, error));
  if (exists && !dialogs_.askYesNo(this, ReplaceQuestion(choice->file))) {
    return;
  }
  try {
    // The lines as the box shows them: in the encoding it reads the file in.
    SaveLyricsFile(SongSource{shownFile_, Text1->encoding(), std::nullopt}, choice->form,
                   choice->file, exists ? ExistingFile::Replace : ExistingFile::Keep);
  } catch (const std::exception& e) {
    dialogs_.showMessage(this, QString::fromStdString(DisplayText(e.what())));
  }
}

// The text box takes the inner width and the outer height less a strip at
// the bottom, which stays a surface to click on.
void LyricsForm::Form_Resize() {
  const double dpiY = logicalDpiY();
  double height = std::round(PixelsToTwips(frameGeometry().height(), dpiY) - kTwipsBelowTextBox);
  if (height < 1) height = kSmallestTextBoxTwips;
  Text1->resize(width(), TwipsToPixels(height, dpiY));
}

void LyricsForm::Form_Activate() {
  Text1->clearSelection();
  Text1->setFocus();
}

void LyricsForm::Form_Click() { hide(); }

bool LyricsForm::Form_KeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape:
      hide();
      return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      Text1->setFocus();
      return false;  // the text box still pages
    default:
      return false;
  }
}

void LyricsForm::mf1_Error(ErrorCode, const std::string& message) {
  Text1->refresh();
  dialogs_.showMessage(this, QString::fromStdString(DisplayText(message)));
}

bool LyricsForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Text1 && event->type() == QEvent::KeyPress && !loop_.ending()) {
    return Form_KeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  return QWidget::eventFilter(watched, event);
}

void LyricsForm::keyPressEvent(QKeyEvent* event) {
  if (loop_.ending() || !Form_KeyDown(event->key())) QWidget::keyPressEvent(event);
}

void LyricsForm::mousePressEvent(QMouseEvent* event) {
  surfaceClick_.press(*this, *event);
  QWidget::mousePressEvent(event);
}

void LyricsForm::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = surfaceClick_.release(*this, *event);
  QWidget::mouseReleaseEvent(event);
  if (click && !loop_.ending()) Form_Click();
}

void LyricsForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

// The window's frame, and with it the outer height the text box follows, is
// known only once the window manager has framed the window: the size is
// followed again when the window is shown and when it moves.
void LyricsForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Form_Resize();
}

void LyricsForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  Form_Resize();
}

void LyricsForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ApplicationPaletteChange) UseReadableColours();
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && !loop_.ending()) {
    Form_Activate();
  }
}

// Closing by the frame only hides: the window lives until the program ends.
void LyricsForm::closeEvent(QCloseEvent* event) { event->accept(); }

TextEncoding LyricsForm::fileEncoding(std::string_view fileBytes) {
  return lyricsEncoding_.fileEncoding(fileBytes);
}

void LyricsForm::setCaption(std::string_view bytes) {
  setWindowTitle(QString::fromStdString(DisplayText(bytes)));
}

void LyricsForm::clearLyrics() {
  Text1->clear();
  lyricsEncoding_.reset(mf1.FilePath());
}

void LyricsForm::appendLyrics(std::string_view bytes) { Text1->appendFileBytes(bytes); }

void LyricsForm::appendOwnLyrics(std::string_view utf8) { Text1->appendDecoded(utf8); }

void LyricsForm::appendDecodedLyrics(std::string_view utf8) { Text1->appendDecoded(utf8); }

void LyricsForm::showWindow() {
  Text1->refresh();
  show();
}

void LyricsForm::yield() {
  // The box is brought up to date only for a pass of the event loop, which
  // may paint it or run something that reads it.
  if (loop_.eventsDue()) {
    Text1->refreshForFrame();
    loop_.runEvents();
  }
  loop_.throwIfEnding();
}

}  // namespace kelvaro
