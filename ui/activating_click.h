// A click that brings a window forward only brings it forward. The window
// system passes on the click that activates a window, and on the main window
// that click would tick the check box, press a button or, on the surface, end
// the program; on the lyrics window it would hide it. The user meant none of
// it: they clicked the part of the window they could see.
//
// So a press on a window while another window of the program is active, or
// in the moment after the window, already on screen, became active (the
// window system activates it just before it passes the press on), is taken,
// with its release, and the window is brought forward instead. A window that
// becomes active as it appears, or because the program activates it, was
// not clicked.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kelvaro {

class ActivatingClick : public QObject {
 public:
  // Watches the presses on window and its controls.
  explicit ActivatingClick(QWidget& window);
  // Activates the window for the program itself: no click follows that.
  void activate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool activatesTheWindow() const;

  QPointer<QWidget> window_;
  QElapsedTimer sinceActivated_;
  QElapsedTimer sinceShown_;
  bool taking_ = false;     // a press was taken: so are its moves and release
  bool byProgram_ = false;  // the next activation is the program's
};

}  // namespace kelvaro
