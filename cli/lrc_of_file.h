// One file's --lrc or --elrc: its timed lyrics printed, or with --save
// written into song.lrc beside it under the copy's rules: a file of that
// name is replaced only when it holds something else and --overwrite says
// so, never when the run reads it, and one that holds the same LRC already
// is left as it is.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/buffered_output.h"
#include "cli/copy_policy.h"
#include "cli/file_list.h"
#include "cli/file_run.h"

namespace kelvaro {

// The LRC, sent to sink, or saved. false when the file failed (it has no
// lyrics, it cannot be read, its LRC cannot be written): the reason is in
// error, and nothing was written.
bool LrcOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
               std::string& error);

// For a run that saves: the files it reads go into inputs, and each file
// whose LRC would take the name of an earlier file's (song.kar and song.mid)
// gets its refusal; by file, empty for the others.
std::vector<std::string> PlanLrcSaves(const std::vector<ListedFile>& files, RunInputs& inputs);

}  // namespace kelvaro
