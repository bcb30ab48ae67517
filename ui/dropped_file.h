// The file a drag brings: the first of its URLs that names a local file.
// Other URLs (web pages, text) are not files to open.
#pragma once

#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <optional>

#include "ui/qt_paths.h"

namespace kelvaro {

inline std::optional<std::filesystem::path> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
      return PathFromQString(url.toLocalFile());
    }
  }
  return std::nullopt;
}

}  // namespace kelvaro
