// The program's start: the command line decides between the windows and a
// console run (--report, --lyrics, --help, --version), which needs no display.
#include <cstdio>

#include "cli/command_line.h"
#include "cli/console_commands.h"
#include "cli/console_streams.h"
#include "cli/program_arguments.h"
#include "cli/signal_cleanup.h"
#include "cli/start_gui.h"

int main(int argc, char** argv) {
  const kelvaro::CommandLine commandLine =
      kelvaro::ParseCommandLine(kelvaro::ProgramArguments(argc, argv));
  if (commandLine.mode == kelvaro::CommandLine::Mode::Gui) {
    return kelvaro::StartGui(argc, argv, commandLine.file);
  }
  kelvaro::InstallSignalCleanup();
  kelvaro::UseParentConsole();
  return kelvaro::RunConsoleCommand(commandLine, stdout, stderr);
}
