#include "cli/file_list.h"

#include <algorithm>
#include <system_error>

#include "cli/command_line.h"
#include "cli/standard_input.h"
#include "midifile/path_utf8.h"

namespace kelvaro {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void walkFolder(const std::filesystem::path& folder, std::vector<ListedFile>& files) {
  std::error_code error;
  std::vector<std::filesystem::directory_entry> entries;
  std::filesystem::directory_iterator it(folder, error);
  const std::filesystem::directory_iterator end;
  for (; !error && it != end; it.increment(error)) entries.push_back(*it);
  if (error) {
    files.push_back({folder, PathUtf8(folder) + ": cannot read the folder: " + error.message()});
    return;
  }
  // By the UTF-8 bytes of the names, not by the system's own form of them:
  // UTF-16 puts names beyond U+FFFF before U+E000 to U+FFFF, so a walk of the
  // same tree would come out in another order on Windows.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return PathUtf8(a.path().filename()) < PathUtf8(b.path().filename());
  });
  for (const auto& entry : entries) {
    std::error_code statusError;
    const auto linkStatus = entry.symlink_status(statusError);
    // A name whose kind cannot be learnt (a path too long for the system,
    // a folder that can be read but not searched) may hide a folder of
    // songs: it fails rather than vanishing from the run.
    if (statusError) {
      files.push_back({entry.path(), PathUtf8(entry.path()) +
                                         ": cannot tell whether it is a folder or a MIDI file: " +
                                         statusError.message()});
      continue;
    }
    if (std::filesystem::is_directory(linkStatus)) {
      walkFolder(entry.path(), files);
    } else if (IsMidiFileName(entry.path().filename())) {
      // A link to a folder named like a MIDI file is left out with the other
      // links to folders.
      if (std::filesystem::is_symlink(linkStatus) && entry.is_directory(statusError)) continue;
      files.push_back({entry.path(), {}});
    }
  }
}

}  // namespace

bool IsMidiFileName(const std::filesystem::path& name) {
  const std::string extension = PathUtf8(name.extension());
  std::string lower(extension.size(), '\0');
  std::transform(extension.begin(), extension.end(), lower.begin(), lowerAscii);
  return lower == ".mid" || lower == ".midi" || lower == ".kar" || lower == ".rmi";
}

std::vector<ListedFile> ListFiles(const std::vector<std::filesystem::path>& paths, bool recursive) {
  std::vector<ListedFile> files;
  for (const auto& path : paths) {
    std::error_code error;
    if (path == kStandardInputPath || !std::filesystem::is_directory(path, error)) {
      files.push_back({path, {}});
    } else if (recursive) {
      walkFolder(path, files);
    } else {
      files.push_back(
          {path, PathUtf8(path) + ": is a folder (--recursive reads the MIDI files in it)"});
    }
  }
  return files;
}

}  // namespace kelvaro
