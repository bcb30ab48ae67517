// The event loop as the scan and the extraction see it: a yield lets the
// windows repaint and take clicks; once the program is asked to end, the next
// yield unwinds the running command instead of returning to it.
#pragma once

#include <functional>

namespace kelvaro {

// Thrown by UiLoop::yield after the end was asked. It is not a
// std::exception, so no trap for failures catches it by mistake; the command
// handlers catch it and return.
struct ProgramEnding {};

class UiLoop {
 public:
  // quit leaves the application's event loop (tests observe it instead).
  explicit UiLoop(std::function<void()> quit);

  // One pass of the event loop; throws ProgramEnding when the program ends.
  void yield();
  // Marks the program as ending and calls quit, once.
  void endProgram();
  bool ending() const { return ending_; }

 private:
  std::function<void()> quit_;
  bool ending_ = false;
};

// Marks a command as running for its scope, so no second command starts
// inside its yields.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace kelvaro
