// The command line's report box and lyrics window: the scan and the
// extraction write into them as into the windows, and the text streams out
// as it grows, so that memory stays flat however long it gets.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "cli/buffered_output.h"
#include "cli/file_encoding.h"
#include "cli/file_run.h"
#include "lyrics/lyrics_window.h"
#include "report/report_window.h"
#include "text/display_text.h"

namespace kelvaro {

// The report box: it starts empty and sends each line on as soon as the next
// one begins.
class StreamedReport : public ReportWindow {
 public:
  StreamedReport(BufferedOutput& output, const FileRun& run, const std::filesystem::path& scanned)
      : output_(output),
        encoding_(run.encoding),
        decoder_(output.text()),
        run_(run),
        scanned_(scanned) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.streamIn(decoder_, fileBytes);
  }
  void clearReport() override;
  void appendReport(std::string_view bytes) override;
  bool writeNewFileChecked() override { return run_.writeNewFile && run_.copy.refusal.empty(); }
  bool replaceExistingFile(const std::filesystem::path& file) override;
  void yield() override {}

  // The open line and the final line end, unless the box stayed empty.
  void finish();

 private:
  BufferedOutput& output_;
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  const FileRun& run_;
  const std::filesystem::path& scanned_;
  std::string escaped_;
  bool empty_ = true;
};

// The lyrics window: caption on the first line, then the text. A run of line
// breaks multiplies the text many times over the file's bytes, so only its
// start is held (see kHeldAtMost).
class StreamedLyrics : public LyricsWindow {
 public:
  StreamedLyrics(BufferedOutput& output, const FileRun& run)
      : output_(output),
        encoding_(run.encoding),
        decoder_(output.text()),
        escape_(run.escapeControls) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.streamIn(decoder_, fileBytes);
  }
  void setCaption(std::string_view bytes) override { caption_ = bytes; }
  void clearLyrics() override { held_.clear(); }
  void appendLyrics(std::string_view bytes) override;
  void showWindow() override {}
  void yield() override {}

  // The caption and the text; nothing for what is empty.
  void finish();

 private:
  // At its end the extraction replaces the whole text by "There are no lyrics
  // in this file" when it found no lyrics, and the text then holds only its
  // header lines, which name the file once and so stay far below this for
  // any path a system can open (32767 UTF-16 units on Windows are under
  // 100 KB of UTF-8). Text longer than this holds lyrics, and nothing will
  // replace it.
  static constexpr std::size_t kHeldAtMost = std::size_t{1} << 18;
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  void writeCaption();
  void startStreaming();
  void stream(std::string_view bytes);

  BufferedOutput& output_;
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  std::string caption_;
  std::string held_;
  bool streaming_ = false;
  bool escape_;
  std::string escaped_;
};

}  // namespace kelvaro
