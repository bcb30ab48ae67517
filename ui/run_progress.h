// How far a long scan has got, for the window title (and the taskbar, which
// shows it): silent for runs that end quickly, so short scans do not make the
// title flicker.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <optional>

namespace kelvaro {

class RunProgress {
 public:
  // How long a run goes on before its progress is shown.
  static constexpr qint64 kQuietMilliseconds = 700;

  void start() { timer_.start(); }
  // The title for a run that has done `done` of `total` tracks, or nothing
  // while the run is young.
  std::optional<QString> title(const QString& caption, int done, int total) const {
    return titleAfter(timer_.elapsed(), caption, done, total);
  }
  static std::optional<QString> titleAfter(qint64 elapsedMilliseconds, const QString& caption,
                                           int done, int total);

 private:
  QElapsedTimer timer_;
};

}  // namespace kelvaro
