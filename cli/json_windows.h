// The report box and lyrics window of --json: the scan and the extraction
// write into them as into the windows. The report's text is not wanted (the
// object holds its facts); the lyrics become the object's lyrics member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/buffered_output.h"
#include "cli/copy_policy.h"
#include "cli/file_encoding.h"
#include "cli/json_writer.h"
#include "cli/streamed_lyrics_window.h"
#include "lyrics/lyrics_extraction.h"
#include "report/report_window.h"

namespace kelvaro {

// The copy is written by the scan itself, so that --json writes exactly the
// file that --report writes; its text is not wanted here.
class SilentReport : public ReportWindow {
 public:
  SilentReport(const CopyPolicy& copy, const std::filesystem::path& scanned)
      : copy_(copy), scanned_(scanned) {}
  void newFileAlreadyThere(const std::filesystem::path&) override { alreadyThere_ = true; }
  bool alreadyThere() const { return alreadyThere_; }
  void clearReport() override {}
  void appendReport(std::string_view) override {}
  void appendOwnReport(std::string_view) override {}
  bool writeNewFileChecked() override { return true; }
  bool replaceExistingFile(const std::filesystem::path& file) override {
    return MayReplace(copy_, file, scanned_);
  }
  void yield() override {}

 private:
  const CopyPolicy& copy_;
  const std::filesystem::path& scanned_;
  bool alreadyThere_ = false;
};

// The lyrics member: the caption, the text's lines as they complete, and
// once they are all out, each line's time, from the same timed extraction.
class JsonLyrics : public StreamedLyricsWindow {
 public:
  JsonLyrics(FileEncoding& encoding, BufferedOutput& output)
      : encoding_(encoding), output_(output) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.decoderFor(fileBytes).encoding();
  }

  // The extraction announces where each line's time is: it goes to the line
  // the next line break starts.
  void timedLine(const TimedLyricLine& line) override {
    announced_ = TimeRun{line.track, line.tick, 1};
  }
  // What the extraction fills with the tempo events it meets.
  LyricTicks& ticks() { return ticks_; }
  void clearLyrics() override;
  void appendLyrics(std::string_view bytes) override;

  // The lyrics member, also after a failure: what was read so far, and the
  // times of those lines.
  void finish();
  // Ends what was begun, and nothing more: after running out of memory.
  void abandon();
  // Written ahead of the lines once the text is long enough to stream.
  void beginMember(JsonObjectWriter& object) { object_ = &object; }

 private:
  void begin() override;
  // Lines end at CR LF; a CR at the end of a piece waits for the next.
  void stream(std::string_view bytes) override;
  void addLine(std::string_view line);

  FileEncoding& encoding_;
  BufferedOutput& output_;
  JsonObjectWriter* object_ = nullptr;
  std::string line_;       // the open line
  std::string shownLine_;  // a line as it reads, kept to save allocating one per line
  bool skippedFirst_ = false;
  std::optional<JsonArrayWriter> lines_;
  bool linesEnded_ = false;

  // Where each line's time is in the file (track 0 for a line without one:
  // the header lines, the last empty line), gathered as the lines go out and
  // placed in time once the file is read, after them. Kept as runs of one
  // place: a run of line breaks in one event makes millions of lines of one
  // time.
  struct TimeRun {
    int track;
    std::uint64_t tick;
    std::size_t count;
  };
  std::vector<TimeRun> times_;
  std::optional<TimeRun> announced_;  // the place of the line the next break starts
  LyricTicks ticks_;
};

}  // namespace kelvaro
