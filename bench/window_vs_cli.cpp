// kelvaro_window_vs_cli [--rounds N] [--lyrics] FILE
// Times a window showing FILE beside the command line doing the
// same, in paired rounds (the order alternates from round to round), and
// prints the ratios of each round with their min/median/max.
//
// Report (default): the main window from the Open click (its dialog answered
// with FILE) until the report is in the box and painted, beside
// `kelvaro --report FILE`. --lyrics: the lyrics window from the Lyrics command
// until the lyrics are in its box and painted, beside `kelvaro --lyrics FILE`.
// The command line's time is the whole program run, output discarded.
//
// Also measured in each round: Qt's own time to take the command line's text
// in one insert into a box like the window's and paint it (the floor of any
// text box fed with that text), how long after the click the first lines were
// painted, and the longest time the event loop went without running (a 5 ms
// heartbeat timer), in wall time and in the program's own CPU time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/lyrics_form.h"
#include "ui/main_form.h"
#include "ui/text_view.h"
#include "ui/ui_loop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The Open dialog answered with the benchmark's file; a message box would
// mean the scan failed, which spoils the figures.
class AnsweringDialogs : public kelvaro::Dialogs {
 public:
  explicit AnsweringDialogs(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::filesystem::path> chooseMidiFile(QWidget*,
                                                      const std::filesystem::path&) override {
    return file_;
  }
  void showMessage(QWidget*, const QString& text) override {
    std::fprintf(stderr, "message box: %s\n", text.toLocal8Bit().constData());
    failed = true;
  }
  std::optional<LyricsFileChoice> chooseLyricsFile(QWidget*,
                                                   const std::filesystem::path&) override {
    return std::nullopt;
  }
  // The benchmark writes no copy; a question would mean a stray file.
  bool askYesNo(QWidget*, const QString&) override { return false; }
  bool failed = false;

 private:
  std::filesystem::path file_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This thread's CPU time: on a shared machine, wall time also holds the time
// other programs had the core.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timing {
  double wall = 0;
  double cpu = 0;   // user + system
  double peak = 0;  // the largest resident size, in bytes
};

// This process's resident size: now, and at its peak since the last reset.
double residentBytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) * 1024;
  }
  return 0;
}
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Spread {
  double min, median, max;
};

Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  return {v.front(), median, v.back()};
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// One run of the command line with its output sent to /dev/null.
Timing timeCommandLine(const std::string& program, const char* mode, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(mode),
                             const_cast<char*>(file.c_str()), nullptr};
  auto start = Clock::now();
  pid_t child = 0;
  int status = 0;
  rusage usage{};
  bool ran = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
             wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
             WEXITSTATUS(status) == 0;
  Timing timing{seconds(Clock::now() - start),
                static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6,
                static_cast<double>(usage.ru_maxrss) * 1024};
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) {
    std::fprintf(stderr, "%s %s %s failed\n", program.c_str(), mode, file.c_str());
    std::exit(1);
  }
  return timing;
}

// What the command line prints.
std::string commandLineOutput(const std::string& program, const char* mode,
                              const std::string& file) {
  std::string command = "'" + program + "' " + mode + " '" + file + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
  pclose(pipe);
  return out;
}

// Watches one window run: when the box first painted with text in it, and the
// longest stretch without the event loop running.
class RunWatch : public QObject {
 public:
  explicit RunWatch(kelvaro::TextView* box) : box_(box) {
    box_->viewport()->installEventFilter(this);
    heartbeat_.setTimerType(Qt::PreciseTimer);
    connect(&heartbeat_, &QTimer::timeout, this, [this] { beat(); });
  }
  void start() {
    start_ = last_ = Clock::now();
    lastCpu_ = threadCpuSeconds();
    longestGap_ = {};
    longestCpuGap_ = 0;
    firstPaint_.reset();
    heartbeat_.start(5);
  }
  void stop() {
    beat();
    heartbeat_.stop();
  }
  double firstPaint() const { return firstPaint_ ? seconds(*firstPaint_ - start_) : -1; }
  double longestGap() const { return seconds(longestGap_); }
  double longestCpuGap() const { return longestCpuGap_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !firstPaint_ && heartbeat_.isActive() &&
        box_->lineCount() > 1) {
      firstPaint_ = Clock::now();
    }
    return false;
  }

 private:
  void beat() {
    const auto now = Clock::now();
    const double cpu = threadCpuSeconds();
    longestGap_ = std::max(longestGap_, now - last_);
    longestCpuGap_ = std::max(longestCpuGap_, cpu - lastCpu_);
    last_ = now;
    lastCpu_ = cpu;
  }
  kelvaro::TextView* box_;
  QTimer heartbeat_;
  Clock::time_point start_, last_;
  Clock::duration longestGap_{};
  double lastCpu_ = 0;
  double longestCpuGap_ = 0;
  std::optional<Clock::time_point> firstPaint_;
};

struct WindowRun {
  Timing timing;
  double peakGrowth;  // the peak resident size during the run less the size before
  double firstPaint;
  double longestGap;
  double longestCpuGap;
  long lines;
};

// One run of a window's command, from its start until the box is painted
// with all it holds.
template <typename Command>
WindowRun timeWindowRun(const AnsweringDialogs& dialogs, kelvaro::TextView* box, Command command) {
  RunWatch watch(box);
  watch.start();
  resetPeakResident();
  const double before = residentBytes("VmRSS:");
  const double startCpu = threadCpuSeconds();
  const auto start = Clock::now();
  command();
  QApplication::processEvents();  // the box painted with all it holds
  const Timing timing{seconds(Clock::now() - start), threadCpuSeconds() - startCpu};
  watch.stop();
  if (dialogs.failed) std::exit(1);
  return {timing,
          residentBytes("VmHWM:") - before,
          watch.firstPaint(),
          watch.longestGap(),
          watch.longestCpuGap(),
          static_cast<long>(box->lineCount())};
}

WindowRun timeReportWindow(AnsweringDialogs& dialogs) {
  kelvaro::UiLoop loop([] {});
  kelvaro::MainForm form(dialogs, loop);
  form.show();
  QApplication::processEvents();
  auto* open = form.findChild<QPushButton*>(QStringLiteral("Command2"));
  auto* box = form.findChild<kelvaro::TextView*>(QStringLiteral("Text1"));
  if (!open || !box) {
    std::fprintf(stderr, "MainForm has no Command2 or Text1\n");
    std::exit(1);
  }
  return timeWindowRun(dialogs, box, [open] { open->click(); });
}

WindowRun timeLyricsWindow(AnsweringDialogs& dialogs, const std::filesystem::path& file) {
  kelvaro::UiLoop loop([] {});
  kelvaro::EncodingChoice encodingChoice;
  kelvaro::LyricsForm form(dialogs, loop, encodingChoice);
  auto* box = form.findChild<kelvaro::TextView*>(QStringLiteral("Text1"));
  if (!box) {
    std::fprintf(stderr, "LyricsForm has no Text1\n");
    std::exit(1);
  }
  return timeWindowRun(dialogs, box, [&form, &file] { form.LyricsCommand(file); });
}

// Qt taking the whole text at once into a box like the window's, painted.
Timing timeOneInsert(const std::string& utf8, bool report) {
  QPlainTextEdit box;
  box.resize(660, 400);
  box.setLineWrapMode(QPlainTextEdit::NoWrap);
  if (report) {
    box.setFont(kelvaro::ReportFont());
  } else {
    box.setFont(kelvaro::FormFont());
    box.setReadOnly(true);
  }
  box.show();
  QApplication::processEvents();
  const double startCpu = threadCpuSeconds();
  auto start = Clock::now();
  box.document()->setUndoRedoEnabled(false);
  box.insertPlainText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
  QApplication::processEvents();
  return {seconds(Clock::now() - start), threadCpuSeconds() - startCpu};
}

int usage() {
  std::fprintf(stderr, "usage: kelvaro_window_vs_cli [--rounds N] [--lyrics] FILE\n");
  return 2;
}

void printSpread(const char* what, const std::vector<double>& values, const char* unit,
                 double scale) {
  const Spread s = spread(values);
  std::printf("  %-46s min %8.3f  median %8.3f  max %8.3f %s\n", what, s.min * scale,
              s.median * scale, s.max * scale, unit);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  bool lyrics = false;
  bool oneInsert = true;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--lyrics")) {
      lyrics = true;
    } else if (!std::strcmp(argv[i], "--no-insert")) {
      oneInsert = false;
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return usage();
    }
  }
  if (file.empty()) return usage();
  file = std::filesystem::absolute(file).string();
  const std::string program = KELVARO_PROGRAM;
  const char* mode = lyrics ? "--lyrics" : "--report";
  // A real display when there is one (xcb on Xvfb with a window manager is
  // what users have); offscreen otherwise. The platform is printed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  AnsweringDialogs dialogs(file);

  // The command line prints the report's lines, its last one ended by "\n";
  // for lyrics, the caption's line first.
  std::string printed = commandLineOutput(program, mode, file);
  if (lyrics) printed.erase(0, printed.find('\n') + 1);
  if (!printed.empty() && printed.back() == '\n') printed.pop_back();
  const long printedLines = std::count(printed.begin(), printed.end(), '\n') + 1;

  const std::string loadBefore = loadAverage();
  std::vector<double> window, commandLine, insert, byCommandLine, byCommandLineAndInsert,
      cpuByCommandLine, cpuByCommandLineAndInsert, firstPaint, longestGap, longestCpuGap,
      windowPeak, commandLinePeak;
  long boxLines = 0;
  for (int round = 0; round < rounds; ++round) {
    Timing cli;
    WindowRun run{};
    auto runWindow = [&] {
      run = lyrics ? timeLyricsWindow(dialogs, file) : timeReportWindow(dialogs);
    };
    if (round % 2 == 0) {
      cli = timeCommandLine(program, mode, file);
      runWindow();
    } else {
      runWindow();
      cli = timeCommandLine(program, mode, file);
    }
    const Timing inserted = oneInsert ? timeOneInsert(printed, !lyrics) : Timing{0, 0};
    window.push_back(run.timing.wall);
    commandLine.push_back(cli.wall);
    insert.push_back(inserted.wall);
    byCommandLine.push_back(run.timing.wall / cli.wall);
    byCommandLineAndInsert.push_back(run.timing.wall / (cli.wall + inserted.wall));
    cpuByCommandLine.push_back(run.timing.cpu / cli.cpu);
    cpuByCommandLineAndInsert.push_back(run.timing.cpu / (cli.cpu + inserted.cpu));
    windowPeak.push_back(run.peakGrowth);
    commandLinePeak.push_back(cli.peak);
    firstPaint.push_back(run.firstPaint);
    longestGap.push_back(run.longestGap);
    longestCpuGap.push_back(run.longestCpuGap);
    boxLines = run.lines;
  }

  if (printedLines != boxLines) {
    std::fprintf(stderr, "the window shows %ld lines, the command line prints %ld\n", boxLines,
                 printedLines);
    return 1;
  }
  std::printf(
      "%s: %s, %ld lines, %d paired rounds on Qt's %s platform (load average %s before, %s "
      "after)\n",
      std::filesystem::path(file).filename().c_str(), lyrics ? "lyrics" : "report", boxLines,
      rounds, QGuiApplication::platformName().toUtf8().constData(), loadBefore.c_str(),
      loadAverage().c_str());
  printSpread(
      lyrics ? "lyrics window, command to painted lyrics" : "main window, Open to painted report",
      window, "s", 1);
  printSpread(lyrics ? "kelvaro --lyrics, whole run" : "kelvaro --report, whole run", commandLine,
              "s", 1);
  printSpread("Qt taking the same text in one insert", insert, "s", 1);
  printSpread("window / command line", byCommandLine, "x", 1);
  printSpread("window / (command line + one insert)", byCommandLineAndInsert, "x", 1);
  printSpread("the same in CPU time: window / command line", cpuByCommandLine, "x", 1);
  printSpread("  window / (command line + one insert)", cpuByCommandLineAndInsert, "x", 1);
  printSpread("first lines painted after the click", firstPaint, "ms", 1000);
  std::printf("  %-46s %8.1f MiB\n", "the text shown (UTF-8)", printed.size() / 1048576.0);
  printSpread("window's peak memory growth", windowPeak, "MiB", 1.0 / 1048576);
  printSpread("kelvaro's peak memory (whole process)", commandLinePeak, "MiB", 1.0 / 1048576);
  printSpread("longest time without the event loop", longestGap, "ms", 1000);
  printSpread("  the same in the program's own CPU time", longestCpuGap, "ms", 1000);
  return 0;
}
