#include "ui/run_progress.h"

#include <QCoreApplication>
#include <algorithm>

namespace kelvaro {

std::optional<QString> RunProgress::titleAfter(qint64 elapsedMilliseconds, const QString& caption,
                                               int done, int total) {
  if (elapsedMilliseconds < kQuietMilliseconds || total <= 0) return std::nullopt;
  const int percent = static_cast<int>(100LL * std::clamp(done, 0, total) / total);
  //: Window title while a long scan runs: percent done, then the usual caption.
  return QCoreApplication::translate("RunProgress", "%1% - %2").arg(percent).arg(caption);
}

}  // namespace kelvaro
