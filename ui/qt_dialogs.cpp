#include "ui/qt_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "ui/qt_paths.h"

namespace kelvaro {
namespace {

// Qt reads the patterns from the last parenthesis and, with the details
// hidden, shows what comes before it: the visible text keeps the ";" while
// the patterns stay separate. Qt's own dialog matches them in any letter case;
// the upper-case forms are for native dialogs that do not.
constexpr const char* kMidiFilter = "MIDI Files (*.mid;*.kar) (*.mid *.kar *.MID *.KAR)";

}  // namespace

void ConfigureOpenMidiDialog(QFileDialog& dialog, const std::filesystem::path& folder) {
  dialog.setWindowTitle(QStringLiteral("Open MIDI File"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(QString::fromLatin1(kMidiFilter));
  if (!folder.empty()) dialog.setDirectory(QStringFromPath(folder));
}

std::optional<std::filesystem::path> QtDialogs::chooseMidiFile(
    QWidget* parent, const std::filesystem::path& folder) {
  QFileDialog dialog(parent);
  ConfigureOpenMidiDialog(dialog, folder);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return PathFromQString(files.first());
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("Kelvaro"), text,
                                           QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}

void QtDialogs::showMessage(QWidget* parent, const QString& text) {
  MakeMessageBox(parent, text)->exec();
}

}  // namespace kelvaro
