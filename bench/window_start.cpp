// kelvaro_window_start [--rounds N]
// Times the start of the main window beside a minimal Qt Widgets window (a
// window with one button), in paired rounds whose order alternates: each is a
// fresh process, from its start to its window's first paint, as a user waits
// for it. Prints the ratios of the rounds (wall and CPU time) with their
// min/median/max. It draws on the display it is given, offscreen when there
// is none: run it with scripts/on-display to measure where users are.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ui/main_form.h"
#include "ui/qt_dialogs.h"
#include "ui/ui_loop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Ends the process once the window has painted for the first time.
class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      // After the paint has reached the window system.
      QMetaObject::invokeMethod(
          qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }
};

int runWindow(int argc, char** argv, bool kelvaroWindow) {
  QApplication application(argc, argv);
  FirstPaint firstPaint;
  if (kelvaroWindow) {
    QApplication::setQuitOnLastWindowClosed(false);
    kelvaro::QtDialogs dialogs;
    kelvaro::UiLoop loop([] { QCoreApplication::exit(0); });
    kelvaro::MainForm form(dialogs, loop);
    form.installEventFilter(&firstPaint);
    form.show();
    return QApplication::exec();
  }
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal"));
  auto* button = new QPushButton(QStringLiteral("Open"), &window);
  button->move(20, 20);
  window.resize(656, 513);
  window.installEventFilter(&firstPaint);
  window.show();
  return QApplication::exec();
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing timeStart(const char* self, const char* mode) {
  std::vector<char*> argv = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
  const auto start = Clock::now();
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  if (posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) != 0 ||
      wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status)) {
    std::fprintf(stderr, "%s %s failed\n", self, mode);
    std::exit(1);
  }
  return {std::chrono::duration<double>(Clock::now() - start).count(),
          static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6};
}

void printSpread(const char* what, std::vector<double> values, const char* unit, double scale) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  std::printf("  %-40s min %8.3f  median %8.3f  max %8.3f %s\n", what, values.front() * scale,
              median * scale, values.back() * scale, unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  if (argc == 2 && !std::strcmp(argv[1], "--kelvaro")) return runWindow(argc, argv, true);
  if (argc == 2 && !std::strcmp(argv[1], "--minimal")) return runWindow(argc, argv, false);
  int rounds = 10;
  if (argc == 3 && !std::strcmp(argv[1], "--rounds")) rounds = std::max(1, std::atoi(argv[2]));
  std::vector<double> kelvaroWall, minimalWall, wall, cpu;
  for (int round = 0; round < rounds; ++round) {
    Timing kelvaro, minimal;
    if (round % 2 == 0) {
      kelvaro = timeStart(argv[0], "--kelvaro");
      minimal = timeStart(argv[0], "--minimal");
    } else {
      minimal = timeStart(argv[0], "--minimal");
      kelvaro = timeStart(argv[0], "--kelvaro");
    }
    kelvaroWall.push_back(kelvaro.wall);
    minimalWall.push_back(minimal.wall);
    wall.push_back(kelvaro.wall / minimal.wall);
    cpu.push_back(kelvaro.cpu / minimal.cpu);
  }
  std::printf("start to first paint, %d paired rounds, on Qt's %s platform\n", rounds,
              qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  printSpread("the main window", kelvaroWall, "ms", 1000);
  printSpread("a minimal Qt Widgets window", minimalWall, "ms", 1000);
  printSpread("main window / minimal window", wall, "x", 1);
  printSpread("the same in CPU time", cpu, "x", 1);
  return 0;
}
