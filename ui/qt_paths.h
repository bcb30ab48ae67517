// Paths between Qt's strings and std::filesystem, without a detour through a
// narrow code page on Windows or a forced UTF-8 round trip on Linux: a file
// for each system implements them.
#pragma once

#include <QString>
#include <filesystem>

namespace kelvaro {

// Qt's dialogs and drops name files with '/' on every system; a Windows user
// reads paths with backslashes, so the path takes the system's own separators.
std::filesystem::path PathFromQString(const QString& text);

QString QStringFromPath(const std::filesystem::path& path);

}  // namespace kelvaro
