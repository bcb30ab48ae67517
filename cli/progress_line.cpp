#include "cli/progress_line.h"

#include <string>

#include "cli/console_streams.h"

namespace kelvaro {
namespace {

constexpr std::size_t kFewFiles = 10;
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

}  // namespace

bool ProgressLineWanted(std::FILE* out, std::FILE* err, std::size_t files) {
  return files > kFewFiles && IsTerminal(err) && !IsTerminal(out);
}

ProgressLine::ProgressLine(OutputWriter& err, std::size_t total, bool shown)
    : err_(err), total_(total), shown_(shown), start_(Clock::now()), lastDrawn_(start_) {}

void ProgressLine::fileDone() {
  ++done_;
  if (!shown_) return;
  const auto now = Clock::now();
  if (now - lastDrawn_ < kRedrawEvery) return;
  lastDrawn_ = now;
  draw();
}

void ProgressLine::draw() {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  const auto perSecond =
      seconds > 0 ? static_cast<unsigned long long>(static_cast<double>(done_) / seconds) : 0ULL;
  const std::string line = "\r" + std::to_string(done_) + " of " + std::to_string(total_) +
                           " files, " + std::to_string(perSecond) + " files a second\x1B[K";
  err_.write(line);
  err_.flush();
  drawn_ = true;
}

void ProgressLine::clear() {
  if (!drawn_) return;
  err_.write("\r\x1B[K");
  err_.flush();
  drawn_ = false;
}

}  // namespace kelvaro
