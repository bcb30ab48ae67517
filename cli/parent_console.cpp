#include "cli/parent_console.h"

#include <windows.h>

#include <cstdio>

namespace kelvaro {

void UseParentConsole() {
  auto leadsSomewhere = [](DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
  };
  const bool outputSet = leadsSomewhere(STD_OUTPUT_HANDLE);
  const bool errorSet = leadsSomewhere(STD_ERROR_HANDLE);
  if (outputSet && errorSet) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!outputSet) std::freopen("CONOUT$", "w", stdout);
  if (!errorSet) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace kelvaro
