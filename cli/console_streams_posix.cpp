/*
 * The POSIX side of the stream helpers: only IsTerminal does work, and console writes fail with
 * ENOTSUP.
 */
#include <unistd.h>

#include <cerrno>

#include "cli/console_streams.h"

namespace kelvaro {

void UseBinaryMode(std::FILE*) {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void* ConsoleOf(std::FILE*) { return nullptr; }

bool WriteToConsole(void*, std::string_view) {
  errno = ENOTSUP;
  return false;
}

void UseParentConsole() {}

}  // namespace kelvaro
