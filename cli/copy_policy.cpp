/*
 * Decides how a copy's name is compared and whether an existing file may be replaced. FoldedCase
 * lowers a fixed set of Latin, Greek and Cyrillic capitals in UTF-8; CopyNames::of uses it when
 * the copy lies in the scanned file's folder and that folder is found to ignore case, a test
 * cached per folder identity. RunInputs keeps the identities of the run's input files, so that
 * MayReplace can refuse to replace one. MayReplace otherwise throws unless overwriting is allowed,
 * so it either returns true or throws.
 */
#include "cli/copy_policy.h"

#include <system_error>

#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "text/utf8.h"

namespace kelvaro {
namespace {

char32_t lowerCase(char32_t c) {
  // Shifted by 0x20: ASCII, Latin-1 C0 to DE except D7, Greek 391 to 3AB except 3A2, Cyrillic 410
  // to 42F; Cyrillic 400 to 40F shift by 0x50.
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  // Latin Extended-A pairs its capitals and small letters: even-odd, then
  // odd-even from U+0139 to U+0148, even-odd again to U+0177, odd-even from
  // U+0179; U+0178 is the capital of U+00FF.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  // Only odd code points are capitals here: 0x139 gives 0x13A.
  if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1) return c + 1;
  if (c == 0x178) return 0xFF;
  return c;
}

}  // namespace

std::string FoldedCase(const std::string& utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The length comes from the lead byte alone; a stray byte 80 to BF counts as one byte and
    // fails the check below.
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 1;
    // The lead keeps 0x1F, 0x0F or 0x07 of its bits: C3 89 gives 0x03, then 0xC9, which lowers to
    // 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    bool valid = i + length <= utf8.size() && (length > 1 || lead < 0x80);
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // On an invalid sequence only the lead byte is kept, and the next byte is read anew as a
    // possible start.
    if (valid) {
      AppendUtf8(folded, lowerCase(c));
      i += length;
    } else {
      // A byte that is not UTF-8 is kept as it is.
      folded.push_back(utf8[i]);
      ++i;
    }
  }
  return folded;
}

std::filesystem::path ResolvedPath(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  // When weakly_canonical fails, the absolute path is normalized only lexically, with its links
  // left as they are.
  if (error) resolved = std::filesystem::absolute(file, error).lexically_normal();
  return resolved;
}

void RunInputs::add(const std::filesystem::path& file) {
  // A file that cannot be stated is not recorded, so contains is false for it as well.
  if (const auto state = StateOfFile(file)) files_.insert(state->identity);
}

bool RunInputs::contains(const std::filesystem::path& file) const {
  const auto state = StateOfFile(file);
  return state && files_.count(state->identity) != 0;
}

// A folder ignores case when the scanned file's name with its letters in
// the other case is the same file. A name without letters tells nothing: the
// folder is then taken to tell case apart.
bool CopyNames::ignoresCase(const FileIdentity& folder, const std::filesystem::path& scanned) {
  if (const auto known = ignoresCase_.find(folder); known != ignoresCase_.end())
    return known->second;
  // Only ASCII letters swap case: Song.mid becomes sONG.MID, and the folder ignores case when both
  // names give one identity.
  auto name = scanned.filename().native();
  bool changed = false;
  for (auto& c : name) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<std::filesystem::path::value_type>(c - 'a' + 'A');
      changed = true;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<std::filesystem::path::value_type>(c - 'A' + 'a');
      changed = true;
    }
  }
  const auto original = StateOfFile(scanned);
  const auto swapped = StateOfFile(scanned.parent_path() / std::filesystem::path(name));
  const bool ignores = changed && original && swapped && original->identity == swapped->identity;
  // The answer is stored under the folder's identity, so each folder is tested once in the run.
  ignoresCase_.emplace(folder, ignores);
  return ignores;
}

CopyName CopyNames::of(const std::filesystem::path& copy, const std::filesystem::path& scanned) {
  CopyName name;
  // An existing copy is named by its file identity, so two paths to one file compare equal.
  if (const auto existing = StateOfFile(copy)) {
    name.kind = CopyName::Kind::File;
    name.identity = existing->identity;
    return name;
  }
  const std::filesystem::path folder = copy.has_parent_path() ? copy.parent_path() : ".";
  const std::filesystem::path scannedFolder =
      scanned.has_parent_path() ? scanned.parent_path() : ".";
  const auto folderState = StateOfFile(folder);
  const auto scannedFolderState = StateOfFile(scannedFolder);
  // With no folder to state, the name is the resolved full path, and kind keeps its default.
  if (!folderState) {
    name.name = PathUtf8(ResolvedPath(copy));
    return name;
  }
  name.kind = CopyName::Kind::NewName;
  name.identity = folderState->identity;
  name.name = PathUtf8(copy.filename());
  const bool besideScanned =
      scannedFolderState && scannedFolderState->identity == folderState->identity;
  // Folding is limited to the scanned file's folder, as only that folder's case was tested.
  if (besideScanned && ignoresCase(folderState->identity, scanned))
    name.name = FoldedCase(name.name);
  return name;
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
  // Without overwrite any existing file is refused; with it, every file that passes the input
  // check may be replaced.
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
