// A line on a terminal that counts the files done and the files per second
// while a long run reads them; redrawn in place a few times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>

#include "cli/output_writer.h"

namespace kelvaro {

// Whether a run of `files` files shows the line: only when standard error is
// a terminal that standard output does not also write to (there the text
// itself shows the run moving) and the run has more than a few files.
bool ProgressLineWanted(std::FILE* out, std::FILE* err, std::size_t files);

class ProgressLine {
 public:
  // err writes to standard error, as the run's messages do.
  ProgressLine(OutputWriter& err, std::size_t total, bool shown);
  // One more file done; redraws when the last drawing is old enough.
  void fileDone();
  // Takes the line away, before other text goes to the terminal and at the
  // end of the run.
  void clear();

 private:
  using Clock = std::chrono::steady_clock;
  void draw();

  OutputWriter& err_;
  std::size_t total_;
  std::size_t done_ = 0;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
};

}  // namespace kelvaro
