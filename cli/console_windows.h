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
#include "cli/streamed_lyrics_window.h"
#include "report/report_window.h"
#include "text/display_text.h"

namespace kelvaro {

// The report box: it starts empty and sends each line on as soon as the next
// one begins.
class ConsoleReport : public ReportWindow {
 public:
  ConsoleReport(BufferedOutput& output, const FileRun& run, const std::filesystem::path& scanned)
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
  void newFileAlreadyThere(const std::filesystem::path&) override {
    if (run_.copyResult != nullptr) *run_.copyResult = CopyResult::AlreadyThere;
  }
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

// The lyrics window: caption on the first line, then the text.
class ConsoleLyrics : public StreamedLyricsWindow {
 public:
  ConsoleLyrics(BufferedOutput& output, const FileRun& run)
      : output_(output),
        encoding_(run.encoding),
        decoder_(output.text()),
        escape_(run.escapeControls) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.streamIn(decoder_, fileBytes);
  }
  void appendLyrics(std::string_view bytes) override;

  // The caption and the text; nothing for what is empty.
  void finish();

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  void writeCaption();
  void begin() override { writeCaption(); }
  void stream(std::string_view bytes) override;

  BufferedOutput& output_;
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  bool escape_;
  std::string escaped_;
};

}  // namespace kelvaro
