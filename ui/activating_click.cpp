#include "ui/activating_click.h"

#include <QApplication>
#include <QMouseEvent>

namespace kelvaro {
namespace {

// Window managers activate a window a few milliseconds before they pass on
// the press that activated it; a user who brings a window forward from the
// keyboard clicks much later than this.
constexpr qint64 kActivationMilliseconds = 250;

}  // namespace

ActivatingClick::ActivatingClick(QWidget& window) : QObject(&window), window_(&window) {
  qApp->installEventFilter(this);
}

void ActivatingClick::activate() {
  if (!window_->isActiveWindow()) byProgram_ = true;
  window_->activateWindow();
}

bool ActivatingClick::activatesTheWindow() const {
  if (window_->isActiveWindow()) {
    return sinceActivated_.isValid() && sinceActivated_.elapsed() < kActivationMilliseconds;
  }
  // Another window of the program is in front; a window of another program
  // activates ours before the press arrives (above).
  const QWidget* active = QApplication::activeWindow();
  return active != nullptr && active != window_;
}

bool ActivatingClick::eventFilter(QObject* watched, QEvent* event) {
  if (!window_) return false;
  if (watched == window_ && event->type() == QEvent::Show) sinceShown_.start();
  if (watched == window_ && event->type() == QEvent::WindowActivate) {
    const bool appearing =
        !sinceShown_.isValid() || sinceShown_.elapsed() < kActivationMilliseconds;
    if (byProgram_ || appearing) {
      sinceActivated_.invalidate();
    } else {
      sinceActivated_.start();
    }
    byProgram_ = false;
  }
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease && type != QEvent::MouseMove) {
    return false;
  }
  const auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != window_) return false;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    if (!activatesTheWindow()) return false;
    taking_ = true;
    window_->raise();
    window_->activateWindow();
    return true;
  }
  if (!taking_) return false;
  if (type == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
    taking_ = false;
  }
  return true;
}

}  // namespace kelvaro
