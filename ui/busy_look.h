// How a window looks while one of its commands runs: the commands it does not
// take meanwhile are greyed out and the pointer shows that the program works,
// so a click that is not taken is seen not to be: over the whole of both
// windows, text boxes included (the dialogs a command shows have the usual
// pointer). All is back at the end, the keyboard focus included.
#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace kelvaro {

class BusyLook {
 public:
  BusyLook(QWidget& window, std::initializer_list<QWidget*> commands);
  ~BusyLook();
  BusyLook(const BusyLook&) = delete;
  BusyLook& operator=(const BusyLook&) = delete;

 private:
  QPointer<QWidget> window_;
  std::vector<QPointer<QWidget>> commands_;
  QPointer<QWidget> focused_;     // before the commands were greyed out
  QPointer<QWidget> focusMoved_;  // where Qt moved the focus then
};

}  // namespace kelvaro
