// kelvaro_window_vs_cli [--rounds N] FILE
// Times the main window (offscreen) showing the report of FILE beside
// `kelvaro --report FILE`, in paired rounds, and prints both medians and
// their ratio. The window's time runs from the Open click (its dialog answered
// with FILE) until the report is in the box and painted; the command line's is
// the whole program run, output discarded.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/main_form.h"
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
  bool failed = false;

 private:
  std::filesystem::path file_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One run of the command line with its output sent to /dev/null.
double timeCommandLine(const std::string& program, const std::string& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--report"),
                             const_cast<char*>(file.c_str()), nullptr};
  auto start = Clock::now();
  pid_t child = 0;
  int status = 0;
  bool ran = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0 &&
             waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  double elapsed = seconds(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  if (!ran) {
    std::fprintf(stderr, "%s --report %s failed\n", program.c_str(), file.c_str());
    std::exit(1);
  }
  return elapsed;
}

// The report's line count as the command line prints it.
long commandLineLines(const std::string& program, const std::string& file) {
  std::string command = "'" + program + "' --report '" + file + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  long lines = 0;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
    lines += std::count(block, block + n, '\n');
  pclose(pipe);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      std::fprintf(stderr, "usage: kelvaro_window_vs_cli [--rounds N] FILE\n");
      return 2;
    }
  }
  if (file.empty()) {
    std::fprintf(stderr, "usage: kelvaro_window_vs_cli [--rounds N] FILE\n");
    return 2;
  }
  file = std::filesystem::absolute(file).string();
  const std::string program = KELVARO_PROGRAM;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication application(argc, argv);
  AnsweringDialogs dialogs(file);
  std::vector<double> window, commandLine;
  long boxLines = 0;
  for (int round = 0; round < rounds; ++round) {
    commandLine.push_back(timeCommandLine(program, file));

    kelvaro::UiLoop loop([] {});
    kelvaro::MainForm form(dialogs, loop);
    form.show();
    QApplication::processEvents();
    auto* open = form.findChild<QPushButton*>(QStringLiteral("Command2"));
    auto* box = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    if (!open || !box) {
      std::fprintf(stderr, "MainForm has no Command2 or Text1\n");
      return 1;
    }
    auto start = Clock::now();
    open->click();
    QApplication::processEvents();  // the box painted with the whole report
    window.push_back(seconds(Clock::now() - start));
    boxLines = box->document()->blockCount();
    if (dialogs.failed) return 1;
  }

  // The box holds the report's lines; the command line ends its last line
  // with one more "\n".
  long printedLines = commandLineLines(program, file);
  if (printedLines != boxLines) {
    std::fprintf(stderr, "the window shows %ld lines, the command line prints %ld\n", boxLines,
                 printedLines);
    return 1;
  }
  double w = median(window), c = median(commandLine);
  std::printf("%s: %ld report lines, %d paired rounds\n",
              std::filesystem::path(file).filename().c_str(), boxLines, rounds);
  std::printf("  window (offscreen), Open to painted report: median %.3f s\n", w);
  std::printf("  kelvaro --report, whole run:                median %.3f s\n", c);
  std::printf("  window / command line: %.2fx (goal at most 3x)\n", w / c);
  return 0;
}
