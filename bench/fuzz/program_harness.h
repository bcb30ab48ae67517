// The program's own paths over one input, checked the way a user would find
// them: the scan with "Write new file?" checked, the lyrics extraction through
// fake windows, the command line's --report --write-new-file and --lyrics, and
// the enhanced LRC saved by --elrc --save, all in a scratch folder.
//
// Checks: a failure is a kelvaro::MidiFileError naming the file; the source
// is never changed; the folder holds nothing but the source and, after a scan
// that finished, its copy; the copy re-reads to the source's messages with
// only the first F0 SysEx changed to GM System On, and each length the writer
// rewrote matches the copy's bytes; the command line prints what the windows'
// text boxes hold, writes the same copy, and exits 0 exactly when the windows'
// run finished.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro_fuzz {

// What failed, or nothing. The round works in a folder of its own inside
// workDir (an existing folder), removed again when every check held.
std::optional<std::string> CheckProgramPaths(std::string_view bytes,
                                             const std::filesystem::path& workDir);

}  // namespace kelvaro_fuzz
