#include "ui/ui_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <utility>

namespace kelvaro {
namespace {

// Well within a frame of a 60 Hz screen.
constexpr std::chrono::milliseconds kEventInterval{10};

// Events that come from outside the running command: input from the window
// system and timers, and calls queued by objects other than widgets. Adding
// text to a box queues work for the box itself, which must not count, or
// every yield would run the event loop. Nor do paints: Qt marks them
// spontaneous, and each painted frame would start another pass at once.
bool fromOutside(const QObject* receiver, const QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
      return false;
    case QEvent::Timer:
      return true;
    case QEvent::MetaCall:
      return !receiver->isWidgetType();
    default:
      return event->spontaneous();
  }
}

}  // namespace

// Counts the events from outside that the application delivers while a pass
// runs, seen through an event filter on the application (which sees every
// event first).
class UiLoop::EventCounter : public QObject {
 public:
  EventCounter() {
    if (QCoreApplication* application = QCoreApplication::instance())
      application->installEventFilter(this);
  }
  // One pass of the event loop; true when it handled any event.
  bool runPass() {
    counting_ = true;
    count_ = 0;
    QCoreApplication::processEvents();
    counting_ = false;
    return count_ != 0;
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (counting_ && fromOutside(receiver, event)) ++count_;
    return false;
  }

 private:
  bool counting_ = false;
  long count_ = 0;
};

UiLoop::UiLoop(std::function<void()> quit)
    : quit_(std::move(quit)), counter_(std::make_unique<EventCounter>()) {}

UiLoop::~UiLoop() = default;

bool UiLoop::eventsDue() const { return Clock::now() - lastRun_ >= kEventInterval; }

void UiLoop::runEvents() {
  if (ending_) return;
  const bool handled = counter_->runPass();
  // After a pass that handled events the next yield runs one again at once.
  lastRun_ = handled ? Clock::time_point{} : Clock::now();
}

void UiLoop::endProgram() {
  if (ending_) return;
  ending_ = true;
  if (quit_) quit_();
}

}  // namespace kelvaro
