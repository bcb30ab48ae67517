// When the command line's copy (--write-new-file) may replace a file that
// already has the copy's name and holds other bytes, and how a run tells
// files and names apart: by what the system says they are, not by how they
// are spelt. A file that already holds the copy's bytes is never written
// again (see ScanFile).
#pragma once

#include <compare>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "midifile/file_state.h"

namespace kelvaro {

// The files a run reads, known by their identity, so that "songs/a.mid",
// "./songs/../songs/a.mid", a link to it, the same folder through a bind
// mount and "SONGS/A.MID" on a disk that ignores case are one file.
class RunInputs {
 public:
  void add(const std::filesystem::path& file);
  bool contains(const std::filesystem::path& file) const;

 private:
  std::set<FileIdentity> files_;
};

// A copy's name as the disk tells names apart: the file that has it, or for a
// name nothing has yet, its folder and the name, compared without case in a
// folder that ignores case (Windows, macOS, FAT sticks, ext4 casefold).
struct CopyName {
  enum class Kind { File, NewName, Path } kind = Kind::Path;
  FileIdentity identity;  // the file's, or the folder's for a new name
  std::string name;       // a new name (folded where case is ignored), or the full path
  auto operator<=>(const CopyName&) const = default;
};

// Learns each folder's case rule once.
class CopyNames {
 public:
  // The name of copy, which is written beside scanned (a file that exists
  // in the same folder, used to learn the folder's case rule).
  CopyName of(const std::filesystem::path& copy, const std::filesystem::path& scanned);

 private:
  bool ignoresCase(const FileIdentity& folder, const std::filesystem::path& scanned);
  std::map<FileIdentity, bool> ignoresCase_;
};

// A name's letters in one case, as a disk that ignores case compares them
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
std::string FoldedCase(const std::string& utf8);

// The full path with links resolved, for names whose folder cannot be known.
std::filesystem::path ResolvedPath(const std::filesystem::path& file);

struct CopyPolicy {
  bool overwrite = false;             // --overwrite
  const RunInputs* inputs = nullptr;  // never replaced, whatever overwrite says
  std::string refusal;                // not empty: no copy, and the file fails with this
};

// Returns true when the copy of scanned may replace the file copy, which
// holds other bytes; otherwise throws MidiFileError (write failed) saying why.
bool MayReplace(const CopyPolicy& policy, const std::filesystem::path& copy,
                const std::filesystem::path& scanned);

// The refusal for a copy whose name an earlier file of the run's copy has.
std::string SameCopyNameRefusal(const std::filesystem::path& copy,
                                const std::filesystem::path& scanned,
                                const std::filesystem::path& earlier);

}  // namespace kelvaro
