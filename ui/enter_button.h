// A push button that Enter and keypad Enter press when it has the focus, as
// Space does: outside dialogs Qt leaves those keys to the window.
#pragma once

#include <QKeyEvent>
#include <QPushButton>

namespace kelvaro {

class EnterButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !event->isAutoRepeat()) {
      animateClick();
      event->accept();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

}  // namespace kelvaro
