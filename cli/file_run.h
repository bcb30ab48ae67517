// How the console reads one file of a run: what --write-new-file,
// --encoding, --overwrite, --elrc and --save asked for it, and how its text
// is shown.
#pragma once

#include <string>

#include "cli/copy_policy.h"

namespace kelvaro {

// What became of a file's copy.
enum class CopyResult {
  None,          // not asked for, refused, or failed
  Written,       // written by this run
  AlreadyThere,  // a file of its name already held exactly its bytes
};

// How one file of a run is read.
struct FileRun {
  bool writeNewFile = false;         // --write-new-file
  std::string encoding;              // --encoding's NAME; empty for the guess per file
  CopyPolicy copy;                   // when the copy may replace a file
  bool escapeControls = false;       // control characters from the file shown escaped
  CopyResult* copyResult = nullptr;  // told when the copy was already there, when wanted
  bool enhancedLrc = false;          // --elrc
  bool saveLrc = false;              // --save: the LRC goes into the file beside the song
};

}  // namespace kelvaro
