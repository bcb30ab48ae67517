#include "ui/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStringList>
#include <QTreeView>
#include <algorithm>

#include "ui/qt_paths.h"

namespace kelvaro {
namespace {

// Qt reads the patterns from the last parenthesis and, with the details
// hidden, shows what comes before it: the visible text keeps the ";" while
// the patterns stay separate. Qt's own dialog matches them in any letter case;
// the upper-case forms are for native dialogs that do not.
constexpr const char* kMidiFilter = "MIDI Files (*.mid;*.kar) (*.mid *.kar *.MID *.KAR)";
// Second, the other names MIDI files go by: .midi, and RIFF RMID's .rmi.
constexpr const char* kAllMidiFilter =
    "All MIDI files (*.mid *.midi *.kar *.rmi) "
    "(*.mid *.midi *.kar *.rmi *.MID *.MIDI *.KAR *.RMI)";

// Room for the details view's columns (name, size, type, date) and the
// places on the left, which Qt's own dialog cuts at its default size.
constexpr int kDialogWidthInCharacters = 140;
constexpr int kDialogHeightInLines = 30;
// On a small screen the dialog still fits.
constexpr double kLargestShareOfTheScreen = 0.9;

void makeRoomForTheColumns(QFileDialog& dialog) {
  const QFontMetrics metrics = dialog.fontMetrics();
  QSize size =
      dialog.sizeHint().expandedTo(QSize(metrics.averageCharWidth() * kDialogWidthInCharacters,
                                         metrics.lineSpacing() * kDialogHeightInLines));
  if (const QScreen* screen = dialog.screen()) {
    size = size.boundedTo(screen->availableGeometry().size() * kLargestShareOfTheScreen);
  }
  dialog.resize(size);

  // A native dialog has none of these parts; it sizes itself.
  auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
  auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
  if (details == nullptr) return;
  // The size, type and date columns fit what they show once the folder is
  // read; the name takes the rest and stays resizable.
  QHeaderView* header = details->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  for (int column = 1; column < header->count(); ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  if (places != nullptr && splitter != nullptr && splitter->count() == 2) {
    const int placesWidth =
        places->sizeHintForColumn(0) + 2 * places->frameWidth() + metrics.averageCharWidth() * 2;
    const int total = splitter->width() > 0 ? splitter->width() : dialog.width();
    splitter->setSizes({placesWidth, std::max(total - placesWidth, placesWidth)});
  }
}

}  // namespace

void ConfigureOpenMidiDialog(QFileDialog& dialog, const std::filesystem::path& folder) {
  dialog.setWindowTitle(QStringLiteral("Open MIDI File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters({QString::fromLatin1(kMidiFilter), QString::fromLatin1(kAllMidiFilter)});
  if (!folder.empty()) dialog.setDirectory(QStringFromPath(folder));
  makeRoomForTheColumns(dialog);
}

namespace {

constexpr const char* kLyricsFilters[] = {"LRC (*.lrc)", "Enhanced LRC (*.lrc)",
                                          "Plain text (*.txt)"};
constexpr LyricsFileForm kLyricsForms[] = {LyricsFileForm::Lrc, LyricsFileForm::EnhancedLrc,
                                           LyricsFileForm::PlainText};

}  // namespace

void ConfigureSaveLyricsDialog(QFileDialog& dialog, const std::filesystem::path& proposed) {
  dialog.setWindowTitle(QStringLiteral("Save Lyrics As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  for (const char* filter : kLyricsFilters) filters << QString::fromLatin1(filter);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("lrc"));
  // The suffix follows the form chosen, unless the user typed one.
  QObject::connect(
      &dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter.endsWith(QLatin1String("(*.txt)")) ? QStringLiteral("txt")
                                                                          : QStringLiteral("lrc"));
      });
  if (!proposed.empty()) {
    dialog.setDirectory(QStringFromPath(proposed.parent_path()));
    dialog.selectFile(QStringFromPath(proposed.filename()));
  }
  makeRoomForTheColumns(dialog);
}

namespace {

// A dialog shown while a command runs has the usual pointer, not the busy
// one over the windows behind it.
struct UsualPointer {
  const bool busy = QGuiApplication::overrideCursor() != nullptr;
  UsualPointer() {
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~UsualPointer() {
    if (busy) QGuiApplication::restoreOverrideCursor();
  }
  UsualPointer(const UsualPointer&) = delete;
  UsualPointer& operator=(const UsualPointer&) = delete;
};

}  // namespace

QString ReplaceQuestion(const std::filesystem::path& file) {
  return QDir::toNativeSeparators(QStringFromPath(file)) +
         QStringLiteral(" already exists. Replace it?");
}

std::optional<std::filesystem::path> QtDialogs::chooseMidiFile(
    QWidget* parent, const std::filesystem::path& folder) {
  UsualPointer pointer;
  QFileDialog dialog(parent);
  ConfigureOpenMidiDialog(dialog, folder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return PathFromQString(files.first());
}

std::optional<Dialogs::LyricsFileChoice> QtDialogs::chooseLyricsFile(
    QWidget* parent, const std::filesystem::path& proposed) {
  UsualPointer pointer;
  QFileDialog dialog(parent);
  ConfigureSaveLyricsDialog(dialog, proposed);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  LyricsFileChoice choice{PathFromQString(files.first()), LyricsFileForm::Lrc};
  for (std::size_t i = 0; i < std::size(kLyricsFilters); ++i) {
    if (dialog.selectedNameFilter() == QLatin1String(kLyricsFilters[i]))
      choice.form = kLyricsForms[i];
  }
  return choice;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Kelvaro"), text,
                                           QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}

void QtDialogs::showMessage(QWidget* parent, const QString& text) {
  UsualPointer pointer;
  MakeMessageBox(parent, text)->exec();
}

std::unique_ptr<QMessageBox> MakeQuestionBox(QWidget* parent, const QString& question) {
  auto box = MakeMessageBox(parent, question);
  box->setIcon(QMessageBox::Question);
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  return box;
}

bool QtDialogs::askYesNo(QWidget* parent, const QString& question) {
  UsualPointer pointer;
  return MakeQuestionBox(parent, question)->exec() == QMessageBox::Yes;
}

}  // namespace kelvaro
