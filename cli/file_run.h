// How the console reads one file of a run: what --write-new-file,
// --encoding, --overwrite, --elrc and --save asked for it, and how its text
// is shown.
#pragma once

#include <string>

#include "cli/copy_policy.h"

namespace kelvaro {

// How one file of a run is read.
struct FileRun {
  bool writeNewFile = false;    // --write-new-file
  std::string encoding;         // --encoding's NAME; empty for the guess per file
  CopyPolicy copy;              // when the copy may replace a file
  bool escapeControls = false;  // control characters from the file shown escaped
  bool enhancedLrc = false;     // --elrc
  bool saveLrc = false;         // --save: the LRC goes into the file beside the song
};

}  // namespace kelvaro
