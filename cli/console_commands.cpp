#include "cli/console_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"

namespace kelvaro {
namespace {

// Output collected in memory and written in large blocks: a report can run to
// hundreds of thousands of lines, and a write per line would cost more than
// the scan.
class Output {
 public:
  // Room for a block and the piece that completes it, so that the buffer is
  // not moved (and briefly held twice) as it fills.
  explicit Output(std::FILE* file) : file_(file) { text_.reserve(kBlock + kBlock / 2); }
  std::string& text() { return text_; }
  void writeIfLarge() {
    if (text_.size() >= kBlock) write();
  }
  void write() {
    if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), file_) != text_.size()) {
      noteFailure();
    }
    text_.clear();
  }
  // Writes the rest; false when any write failed.
  bool close() {
    write();
    if (std::fflush(file_) != 0) noteFailure();
    return error_ == 0;
  }
  const char* reason() const { return std::strerror(error_); }

 private:
  static constexpr std::size_t kBlock = 1 << 20;

  void noteFailure() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  std::FILE* file_;
  std::string text_;
  int error_ = 0;
};

// The report box of the command line: it starts empty and streams each line
// out as soon as the next one begins, so memory stays flat however long the
// report grows.
class StreamedReport : public ReportWindow {
 public:
  StreamedReport(Output& output, bool writeNewFile)
      : output_(output), decoder_(output.text()), writeNewFile_(writeNewFile) {}

  // The scan clears the box before its first line, when nothing is out yet.
  void clearReport() override {
    output_.text().clear();
    decoder_.reset();
    empty_ = true;
  }
  void appendReport(std::string_view bytes) override {
    if (bytes.empty()) return;
    empty_ = false;
    decoder_.feed(bytes);
    output_.writeIfLarge();
  }
  bool writeNewFileChecked() override { return writeNewFile_; }
  void yield() override {}

  // The open line and the final line end, unless the box stayed empty.
  void finish() {
    if (empty_) return;
    decoder_.finish();
    output_.text().push_back('\n');
  }

 private:
  Output& output_;
  DisplayTextStream decoder_;
  bool writeNewFile_;
  bool empty_ = true;
};

// The lyrics window of the command line: the text streams out as it grows,
// so memory stays flat whatever the lyrics (a run of line breaks multiplies
// the text many times over the file's bytes).
//
// Only its start is held: at its end the extraction replaces the whole text
// by "There are no lyrics in this file" when it found no lyrics, and the text
// then holds only its header lines, which name the file once and so stay far
// below kHeldAtMost for any path a system can open (32767 UTF-16 units on
// Windows are under 100 KB of UTF-8). Text longer than that holds lyrics, and
// nothing will replace it.
class StreamedLyrics : public LyricsWindow {
 public:
  explicit StreamedLyrics(Output& output) : output_(output), decoder_(output.text()) {}

  void setCaption(std::string_view bytes) override { caption_ = bytes; }
  void clearLyrics() override { held_.clear(); }
  void appendLyrics(std::string_view bytes) override {
    if (streaming_) {
      stream(bytes);
      return;
    }
    held_ += bytes;
    if (held_.size() > kHeldAtMost) startStreaming();
  }
  void showWindow() override {}
  void yield() override {}

  // Caption on the first line, then the text; nothing for what is empty.
  void finish() {
    if (!streaming_) {
      if (held_.empty()) {
        writeCaption();
        return;
      }
      startStreaming();
    }
    decoder_.finish();
    output_.text().push_back('\n');
  }

 private:
  static constexpr std::size_t kHeldAtMost = std::size_t{1} << 18;
  static constexpr std::size_t kPiece = std::size_t{1} << 16;

  void writeCaption() {
    if (caption_.empty()) return;
    output_.text() += DisplayText(caption_);
    output_.text().push_back('\n');
  }
  void startStreaming() {
    writeCaption();
    streaming_ = true;
    stream(held_);
    held_ = std::string();
  }
  // In pieces, so that one long line does not gather in the output at once.
  // From a line's first byte that is not ASCII the decoder holds the line to
  // its end, as only its end decides how it reads, and then writes it out
  // whole: the rest of such a line goes in at once, held once rather than
  // grown piece by piece, and the output makes room for it beforehand (three
  // bytes at most for each), so that it is not moved while it grows.
  void stream(std::string_view bytes) {
    while (!bytes.empty()) {
      std::string_view piece = bytes.substr(0, kPiece);
      const std::size_t ascii = asciiLength(piece);
      if (ascii > 0) {
        piece = piece.substr(0, ascii);
      } else {
        const std::size_t lineEnd = bytes.find("\r\n");
        piece = lineEnd == std::string_view::npos ? bytes : bytes.substr(0, lineEnd + 2);
        output_.text().reserve(output_.text().size() + 3 * piece.size());
      }
      decoder_.feed(piece);
      output_.writeIfLarge();
      bytes.remove_prefix(piece.size());
    }
  }
  static std::size_t asciiLength(std::string_view bytes) {
    const auto end = std::find_if(bytes.begin(), bytes.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return static_cast<std::size_t>(end - bytes.begin());
  }

  Output& output_;
  DisplayTextStream decoder_;
  std::string caption_;
  std::string held_;
  bool streaming_ = false;
};

void writeText(std::FILE* file, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), file);
}

// Runs one piece of work; a failure's message goes to err.
template <typename Work>
bool runTrapped(Work&& work, std::FILE* err) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    std::string message = e.what();
    message.push_back('\n');
    writeText(err, message);
    return false;
  }
}

int finishOutput(Output& output, bool done, std::FILE* err) {
  if (!output.close()) {
    writeText(err, std::string("kelvaro: cannot write the output: ") + output.reason() + "\n");
    return 1;
  }
  return done ? 0 : 1;
}

int runReport(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  Output output(out);
  MidiFileComponent mf1;
  StreamedReport report(output, commandLine.writeNewFile);
  const bool done = runTrapped([&] { ScanFile(commandLine.file, mf1, report); }, err);
  report.finish();
  return finishOutput(output, done, err);
}

int runLyrics(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  Output output(out);
  MidiFileComponent mf1;
  StreamedLyrics lyrics(output);
  const bool done = runTrapped(
      [&] {
        mf1.FilePath(commandLine.file);
        ShowLyrics(mf1, lyrics);
      },
      err);
  lyrics.finish();
  return finishOutput(output, done, err);
}

}  // namespace

int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  switch (commandLine.mode) {
    case CommandLine::Mode::Report:
      return runReport(commandLine, out, err);
    case CommandLine::Mode::Lyrics:
      return runLyrics(commandLine, out, err);
    case CommandLine::Mode::Help:
      writeText(out, HelpText());
      return std::fflush(out) == 0 ? 0 : 1;
    case CommandLine::Mode::Version:
      writeText(out, VersionText());
      return std::fflush(out) == 0 ? 0 : 1;
    case CommandLine::Mode::UsageError:
      writeText(err, "kelvaro: " + commandLine.error + "\n" + UsageText());
      return 2;
    case CommandLine::Mode::Windows:
      break;
  }
  writeText(err, "kelvaro: the windows cannot start from here\n");
  return 2;
}

}  // namespace kelvaro
