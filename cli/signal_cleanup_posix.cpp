#include <signal.h>

#include "cli/signal_cleanup.h"
#include "midifile/temporary_file_registry.h"

namespace kelvaro {
namespace {

// Ends the program as the signal would have, once the files are gone.
extern "C" void removeTemporaryFilesAndEnd(int signalNumber) {
  RemoveTemporaryFiles();
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

}  // namespace

void InstallSignalCleanup() {
  ::signal(SIGPIPE, SIG_IGN);
  // A file size limit (ulimit -f) makes the write fail with EFBIG, which
  // names the cause, rather than end the program with a half-written file.
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = removeTemporaryFilesAndEnd;
  sigemptyset(&action.sa_mask);
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program stays ignored.
    struct sigaction previous {};
    if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

}  // namespace kelvaro
