#include "cli/copy_policy.h"

#include <system_error>

#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"

namespace kelvaro {

std::filesystem::path ResolvedPath(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  if (error) resolved = std::filesystem::absolute(file, error).lexically_normal();
  return resolved;
}

void RunInputs::add(const std::filesystem::path& file) { files_.insert(ResolvedPath(file)); }

bool RunInputs::contains(const std::filesystem::path& file) const {
  return files_.count(ResolvedPath(file)) != 0;
}

bool MayReplace(const CopyPolicy& policy, const std::filesystem::path& copy,
                const std::filesystem::path& scanned) {
  const std::string start =
      PathUtf8(copy) + ": cannot write the copy of " + PathUtf8(scanned) + ": ";
  // A file read in the same run is never replaced: its own report would show
  // the old song or the copy depending on which thread came first.
  if (policy.inputs != nullptr && policy.inputs->contains(copy)) {
    throw MidiFileError(ErrorCode::WriteFailed,
                        start +
                            "that file is also read in this run and holds other bytes; it was "
                            "left as it is");
  }
  if (!policy.overwrite) {
    throw MidiFileError(ErrorCode::WriteFailed,
                        start +
                            "the file already exists and holds other bytes; it was left as it "
                            "is (--overwrite replaces it)");
  }
  return true;
}

std::string SameCopyNameRefusal(const std::filesystem::path& copy,
                                const std::filesystem::path& scanned,
                                const std::filesystem::path& earlier) {
  return PathUtf8(copy) + ": cannot write the copy of " + PathUtf8(scanned) + ": " +
         PathUtf8(earlier) +
         ", earlier in this run, has a copy of the same name; nothing was "
         "written";
}

}  // namespace kelvaro
