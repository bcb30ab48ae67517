// Paths between Qt's strings and std::filesystem, without a detour through a
// narrow code page on Windows or a forced UTF-8 round trip on Linux.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace kelvaro {

inline std::filesystem::path PathFromQString(const QString& text) {
#ifdef _WIN32
  return std::filesystem::path(text.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(text).toStdString());
#endif
}

inline QString QStringFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace kelvaro
