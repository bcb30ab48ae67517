// The progress line of a long run: drawn through the run's writer of
// standard error no sooner than its interval allows, and taken away again.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cli/output_writer.h"
#include "support/smf_builder.h"

namespace {

using namespace std::chrono_literals;

// What the line writes over the whole run, with it shown or not.
std::string progressOutput(bool shown) {
  smf::TempDir dir;
  const auto path = dir / "err.txt";
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"w");
#else
  std::FILE* file = std::fopen(path.c_str(), "w");
#endif
  if (file == nullptr) return "cannot open " + path.string();
  {
    kelvaro::OutputWriter err(file);
    kelvaro::ProgressLine progress(err, 20, shown);
    progress.fileDone();  // too soon after the start to draw
    std::this_thread::sleep_for(250ms);
    progress.fileDone();
    progress.clear();
    progress.clear();  // nothing drawn since: nothing to take away
  }
  std::fclose(file);
  return smf::readFile(path);
}

TEST(ProgressLine, DrawnOnceItsIntervalIsOverThenTakenAway) {
  const std::string text = progressOutput(true);
  EXPECT_EQ(text.rfind("\r2 of 20 files, ", 0), 0u) << text;
  const std::string end = " files a second\x1B[K\r\x1B[K";
  ASSERT_GE(text.size(), end.size()) << text;
  EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
}

TEST(ProgressLine, HiddenLineWritesNothing) { EXPECT_EQ(progressOutput(false), ""); }

}  // namespace
