/*
 * Picks the windows program's path: the installed one, reached from the console program's folder,
 * when it is a regular file with any execute bit set; otherwise the name beside the console
 * program, returned unchecked.
 */
#include "cli/gui_program.h"

#include <system_error>

namespace kelvaro {
namespace {

constexpr const char* kGuiProgramName = "kelvaro-gui";

bool isExecutableFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(file, error);
  if (error || !std::filesystem::is_regular_file(status)) return false;
  using std::filesystem::perms;
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
         perms::none;
}

}  // namespace

std::filesystem::path GuiProgramPath(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& fromProgramFolder) {
  // lexically_normal folds "bin/../libexec" into a plain path.
  const std::filesystem::path installed =
      (programFolder / fromProgramFolder / kGuiProgramName).lexically_normal();
  if (isExecutableFile(installed)) return installed;
  return programFolder / kGuiProgramName;
}

}  // namespace kelvaro
