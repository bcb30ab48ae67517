#include "cli/console_commands.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"

namespace kelvaro {
namespace {

// Output collected in memory and written in large blocks: a report can run to
// hundreds of thousands of lines, and a write per line would cost more than
// the scan.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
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

// The encoding the command line reads a file's text in: the one named by
// --encoding, or else the guess for the file.
class FileEncoding {
 public:
  explicit FileEncoding(const std::string& name) {
    if (!name.empty()) chosen_ = FindEncoding(name);
  }
  const TextDecoder& decoderFor(std::string_view fileBytes) {
    decoder_ = TextDecoder(chosen_ ? *chosen_ : GuessFileEncoding(fileBytes));
    return decoder_;
  }
  const TextDecoder& decoder() const { return decoder_; }

 private:
  std::optional<TextEncoding> chosen_;
  TextDecoder decoder_;
};

// The report box of the command line: it starts empty and streams each line
// out as soon as the next one begins, so memory stays flat however long the
// report grows.
class StreamedReport : public ReportWindow {
 public:
  StreamedReport(Output& output, bool writeNewFile, const std::string& encoding)
      : output_(output),
        encoding_(encoding),
        decoder_(output.text()),
        writeNewFile_(writeNewFile) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    decoder_.setDecoder(encoding_.decoderFor(fileBytes));
    return encoding_.decoder().encoding();
  }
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
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  bool writeNewFile_;
  bool empty_ = true;
};

// The lyrics window of the command line. The extraction may replace the
// whole text at its end ("There are no lyrics in this file"), so the text is
// kept until then; lyrics are small beside the file they come from.
class CapturedLyrics : public LyricsWindow {
 public:
  explicit CapturedLyrics(const std::string& encoding) : encoding_(encoding) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.decoderFor(fileBytes).encoding();
  }
  void setCaption(std::string_view bytes) override { caption_ = bytes; }
  void clearLyrics() override { text_.clear(); }
  void appendLyrics(std::string_view bytes) override { text_ += bytes; }
  void showWindow() override {}
  void yield() override {}

  // Caption on the first line, then the text; nothing for what is empty.
  void writeTo(std::string& out) const {
    if (!caption_.empty()) {
      out += DisplayText(caption_);
      out.push_back('\n');
    }
    if (!text_.empty()) {
      out += DisplayText(text_, encoding_.decoder());
      out.push_back('\n');
    }
  }

 private:
  FileEncoding encoding_;
  std::string caption_;
  std::string text_;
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
  StreamedReport report(output, commandLine.writeNewFile, commandLine.encoding);
  const bool done = runTrapped([&] { ScanFile(commandLine.file, mf1, report); }, err);
  report.finish();
  return finishOutput(output, done, err);
}

int runLyrics(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  Output output(out);
  MidiFileComponent mf1;
  CapturedLyrics lyrics(commandLine.encoding);
  const bool done = runTrapped(
      [&] {
        mf1.FilePath(commandLine.file);
        ShowLyrics(mf1, lyrics);
      },
      err);
  lyrics.writeTo(output.text());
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
