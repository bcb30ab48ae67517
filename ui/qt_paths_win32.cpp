#include <QDir>

#include "ui/qt_paths.h"

namespace kelvaro {

std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(QDir::toNativeSeparators(text).toStdWString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QString::fromStdWString(path.native());
}

}  // namespace kelvaro
