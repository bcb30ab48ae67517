// The event loop as the scan and the extraction see it: a yield lets the
// windows repaint and take clicks; once the program is asked to end, the next
// yield unwinds the running command instead of returning to it.
//
// A yield comes once per track and once per lyric line, hundreds of thousands
// of times for a large file, while a pass of the event loop costs about a
// microsecond even with nothing to do. So a yield runs the event loop only
// when it is due: when the last pass handled events (more are likely waiting:
// a zero timer, a burst of input) or when a frame's time has gone by since it
// last ran, so clicks and keys are still answered within a frame.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

// Thrown by UiLoop::yield after the end was asked. It is not a
// std::exception, so no trap for failures catches it by mistake; the command
// handlers catch it and return.
struct ProgramEnding {};

class UiLoop {
 public:
  // quit leaves the application's event loop (tests observe it instead).
  explicit UiLoop(std::function<void()> quit);
  ~UiLoop();
  UiLoop(const UiLoop&) = delete;
  UiLoop& operator=(const UiLoop&) = delete;

  // Whether a yield now would run the event loop.
  bool eventsDue() const;
  // One pass of the event loop now, unless the program is ending.
  void runEvents();
  // Throws ProgramEnding when the program ends.
  void throwIfEnding() const {
    if (ending_) throw ProgramEnding{};
  }
  // A pass of the event loop when one is due; throws ProgramEnding when the
  // program ends.
  void yield() {
    if (eventsDue()) runEvents();
    throwIfEnding();
  }
  // Marks the program as ending and calls quit, once.
  void endProgram();
  bool ending() const { return ending_; }

 private:
  using Clock = std::chrono::steady_clock;
  class EventCounter;

  std::function<void()> quit_;
  bool ending_ = false;
  std::unique_ptr<EventCounter> counter_;  // events handled by the last pass
  Clock::time_point lastRun_{};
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
