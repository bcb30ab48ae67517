// File names are bytes; Qt's own rule (the locale's encoding) turns them into
// strings and back, so that a name that is not UTF-8 still opens.
#include <QFile>

#include "ui/qt_paths.h"

namespace kelvaro {

std::filesystem::path PathFromQString(const QString& text) {
  return std::filesystem::path(QFile::encodeName(text).toStdString());
}

QString QStringFromPath(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

}  // namespace kelvaro
