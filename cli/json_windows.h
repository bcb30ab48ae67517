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

#include "cli/buffered_output.h"
#include "cli/copy_policy.h"
#include "cli/file_encoding.h"
#include "cli/json_writer.h"
#include "cli/streamed_lyrics_window.h"
#include "report/report_window.h"

namespace kelvaro {

// The copy is written by the scan itself, so that --json writes exactly the
// file that --report writes; its text is not wanted here.
class SilentReport : public ReportWindow {
 public:
  SilentReport(const CopyPolicy& copy, const std::filesystem::path& scanned)
      : copy_(copy), scanned_(scanned) {}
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
};

// The lyrics member: the caption, the text's lines as they complete, and
// once they are all out, each line's time.
class JsonLyrics : public StreamedLyricsWindow {
 public:
  JsonLyrics(FileEncoding& encoding, BufferedOutput& output)
      : encoding_(encoding), output_(output) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.decoderFor(fileBytes).encoding();
  }

  // The lyrics member, also after a failure: what was read so far.
  void finish();
  // The lines done, the times member begun: the window the timed extraction
  // then writes them through. Then finish.
  LyricsWindow& beginTimes();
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

  // A line's time in seconds, or null for a line that has none (the header
  // lines, the last empty line), one for each line of the text: the timed
  // extraction adds the same text again, and a time announced goes to the
  // line the next line break starts. Nulls wait until a time follows, since
  // a text without lyrics is replaced by one line at its end.
  class Times : public LyricsWindow {
   public:
    Times(BufferedOutput& output, const FileEncoding& encoding)
        : times_(output), encoding_(encoding) {}
    // The encoding the lines were read in, so that the same characters
    // break them.
    TextEncoding fileEncoding(std::string_view) override { return encoding_.decoder().encoding(); }
    void setCaption(std::string_view) override {}
    void clearLyrics() override { waitingNulls_ = 0; }
    void appendLyrics(std::string_view bytes) override;
    void appendOwnLyrics(std::string_view utf8) override { appendLyrics(utf8); }
    void timedLine(const TimedLyricLine& line) override { announced_ = line.micros; }
    void showWindow() override {}
    void yield() override {}
    void end();

   private:
    JsonArrayWriter times_;
    const FileEncoding& encoding_;
    std::optional<std::int64_t> announced_;
    std::size_t waitingNulls_ = 0;
  };
  std::optional<Times> times_;
};

}  // namespace kelvaro
