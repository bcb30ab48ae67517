#include "ui/busy_look.h"

#include <QGuiApplication>

namespace kelvaro {

BusyLook::BusyLook(QWidget& window, std::initializer_list<QWidget*> commands)
    : window_(&window), focused_(window.focusWidget()) {
  for (QWidget* command : commands) {
    if (!command->isEnabled()) continue;  // greyed out by someone else
    command->setEnabled(false);
    commands_.emplace_back(command);
  }
  focusMoved_ = window.focusWidget();
  // The busy pointer, not the wait pointer: the window still scrolls,
  // selects and ends.
  QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

BusyLook::~BusyLook() {
  QGuiApplication::restoreOverrideCursor();
  for (const QPointer<QWidget>& command : commands_) {
    if (command) command->setEnabled(true);
  }
  if (!window_) return;
  // A greyed-out button gives its focus away; it takes it back unless the
  // user has put the focus somewhere since.
  if (focused_ && focused_ != focusMoved_ && window_->focusWidget() == focusMoved_) {
    focused_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace kelvaro
