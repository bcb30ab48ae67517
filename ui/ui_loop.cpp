#include "ui/ui_loop.h"

#include <QCoreApplication>
#include <utility>

namespace kelvaro {

UiLoop::UiLoop(std::function<void()> quit) : quit_(std::move(quit)) {}

void UiLoop::yield() {
  if (!ending_) QCoreApplication::processEvents();
  if (ending_) throw ProgramEnding{};
}

void UiLoop::endProgram() {
  if (ending_) return;
  ending_ = true;
  if (quit_) quit_();
}

}  // namespace kelvaro
