#include <csignal>

#include "cli/signal_cleanup.h"
#include "midifile/temporary_file_registry.h"

namespace kelvaro {
namespace {

// Ctrl-C and Ctrl-Break arrive on a thread of their own; the files are
// marked for deletion, which happens as the program ends.
extern "C" void removeTemporaryFilesAndEnd(int signalNumber) {
  RemoveTemporaryFiles();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

}  // namespace

void InstallSignalCleanup() {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGBREAK}) {
    std::signal(signalNumber, removeTemporaryFilesAndEnd);
  }
}

}  // namespace kelvaro
