#include "cli/console_commands.h"

#include <cerrno>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/buffered_output.h"
#include "cli/collection_run.h"
#include "cli/control_escapes.h"
#include "cli/file_encoding.h"
#include "cli/output_writer.h"
#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"

namespace kelvaro {
namespace {

// The report box of the command line: it starts empty and streams each line
// out as soon as the next one begins, so memory stays flat however long the
// report grows.
class StreamedReport : public ReportWindow {
 public:
  StreamedReport(BufferedOutput& output, const FileRun& run)
      : output_(output), encoding_(run.encoding), decoder_(output.text()), run_(run) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.streamIn(decoder_, fileBytes);
  }
  // The scan clears the box before its first line, when nothing is out yet.
  void clearReport() override {
    output_.text().clear();
    decoder_.reset();
    empty_ = true;
  }
  // Escaped, every piece but a line break alone is the text of a line: the
  // scan adds each line break on its own.
  void appendReport(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (run_.escapeControls && bytes != "\r\n") {
      escaped_.clear();
      AppendEscapedControlBytes(escaped_, bytes);
      bytes = escaped_;
    }
    empty_ = false;
    decoder_.feed(bytes);
    output_.writeIfLarge();
  }
  bool writeNewFileChecked() override { return run_.writeNewFile && run_.copy.refusal.empty(); }
  bool replaceExistingFile(const std::filesystem::path& file) override {
    return MayReplace(run_.copy, file, scanned_);
  }
  void yield() override {}
  void scanning(const std::filesystem::path& file) { scanned_ = file; }

  // The open line and the final line end, unless the box stayed empty.
  void finish() {
    if (empty_) return;
    decoder_.finish();
    output_.text().push_back('\n');
  }

 private:
  BufferedOutput& output_;
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  const FileRun& run_;
  std::filesystem::path scanned_;
  std::string escaped_;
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
  // Escaped, every piece but a line break alone is the text of a line: the
  // extraction adds each line break on its own.
  void appendLyrics(std::string_view bytes) override {
    if (escape_ && bytes != "\r\n") {
      escaped_.clear();
      AppendEscapedControlBytes(escaped_, bytes);
      bytes = escaped_;
    }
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
    output_.text() += escape_ ? EscapeControls(DisplayText(caption_)) : DisplayText(caption_);
    output_.text().push_back('\n');
  }
  void startStreaming() {
    writeCaption();
    streaming_ = true;
    stream(held_);
    held_ = std::string();
  }
  // In pieces, so that one long line does not gather in the output at once.
  // Once the decoder holds a line (from its first byte that is not ASCII, as
  // only its end decides how it reads), the rest of the line goes in at once,
  // held once rather than grown piece by piece, and the output makes room
  // for it beforehand (three bytes at most for each), so that it is not
  // moved while it grows.
  void stream(std::string_view bytes) {
    while (!bytes.empty()) {
      std::string_view piece = bytes.substr(0, kPiece);
      if (decoder_.holdsLine()) {
        const std::size_t lineEnd = bytes.find("\r\n");
        piece = lineEnd == std::string_view::npos ? bytes : bytes.substr(0, lineEnd + 2);
        output_.text().reserve(output_.text().size() + 3 * piece.size());
      }
      decoder_.feed(piece);
      output_.writeIfLarge();
      bytes.remove_prefix(piece.size());
    }
  }

  BufferedOutput& output_;
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  std::string caption_;
  std::string held_;
  bool streaming_ = false;
  bool escape_;
  std::string escaped_;
};

// Writes a short text at once; false when that failed.
bool writeText(std::FILE* file, std::string_view text) {
  OutputWriter writer(file);
  const bool written = writer.write(text);
  return writer.flush() && written;
}

// Runs one piece of work on file; a failure's message is kept in error.
template <typename Work>
bool runTrapped(const std::filesystem::path& file, Work&& work, std::string& error) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    error = FailureMessage(file, e);
    return false;
  }
}

// A file's name as given, or the standard input's bytes under the name "-".
void chooseFile(MidiFileComponent& mf1, const std::filesystem::path& file) {
  mf1.FilePath(file);
  if (file == kStandardInputPath) mf1.OpenBytes(ReadStandardInput());
}

// One file's report or lyrics into output, ended as the console prints them;
// false when the file failed, with the reason in error.
bool reportInto(BufferedOutput& output, const std::filesystem::path& file, const FileRun& run,
                std::string& error) {
  MidiFileComponent mf1;
  StreamedReport report(output, run);
  report.scanning(file);
  bool done = runTrapped(
      file,
      [&] {
        chooseFile(mf1, file);
        ScanFile(file, mf1, report);
      },
      error);
  report.finish();
  if (done && run.writeNewFile && !run.copy.refusal.empty()) {
    error = run.copy.refusal;
    done = false;
  }
  return done;
}

bool lyricsInto(BufferedOutput& output, const std::filesystem::path& file, const FileRun& run,
                std::string& error) {
  MidiFileComponent mf1;
  StreamedLyrics lyrics(output, run);
  const bool done = runTrapped(
      file,
      [&] {
        chooseFile(mf1, file);
        ShowLyrics(mf1, lyrics);
      },
      error);
  lyrics.finish();
  return done;
}

FileRun singleFileRun(const CommandLine& commandLine) {
  FileRun run;
  run.writeNewFile = commandLine.writeNewFile;
  run.encoding = commandLine.encoding;
  run.copy.overwrite = commandLine.overwrite;
  return run;
}

// One file to out: the text streams out as it grows, and the failure's
// reason, if any, comes after the text it interrupted.
template <typename Into>
int runOneFile(const CommandLine& commandLine, std::FILE* out, std::FILE* err, Into into) {
  OutputWriter writer(out);
  BufferedOutput output([&writer](std::string_view bytes) { return writer.write(bytes); });
  std::string error;
  const bool done = into(output, commandLine.file, singleFileRun(commandLine), error);
  bool written = output.close();
  const char* reason = output.reason();
  if (written && !writer.flush()) {
    written = false;
    reason = std::strerror(errno != 0 ? errno : EIO);
  }
  if (!done) writeText(err, error + "\n");
  if (!written) {
    writeText(err, std::string("kelvaro: cannot write the output: ") + reason + "\n");
    return 1;
  }
  return done ? 0 : 1;
}

}  // namespace

std::string ReadStandardInput() {
#ifdef _WIN32
  // A MIDI file's CR LF and 1A bytes are data, not line ends.
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::string bytes;
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, stdin)) > 0) bytes.append(block, n);
  if (std::ferror(stdin)) {
    throw MidiFileError(ErrorCode::FileUnreadable,
                        "-: cannot read standard input: " + std::string(std::strerror(errno)));
  }
  return bytes;
}

bool ReportOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error) {
  BufferedOutput output(sink, run.escapeControls);
  const bool done = reportInto(output, file, run, error);
  output.close();
  return done;
}

bool LyricsOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error) {
  BufferedOutput output(sink, run.escapeControls);
  const bool done = lyricsInto(output, file, run, error);
  output.close();
  return done;
}

std::string FailureMessage(const std::filesystem::path& file, const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) {
    return PathUtf8(file) + ": not enough memory to read the file";
  }
  // The component's messages name the file already.
  if (dynamic_cast<const MidiFileError*>(&failure) != nullptr) return failure.what();
  return PathUtf8(file) + ": " + failure.what();
}

int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  switch (commandLine.mode) {
    case CommandLine::Mode::Report:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, reportInto);
    case CommandLine::Mode::Lyrics:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runOneFile(commandLine, out, err, lyricsInto);
    case CommandLine::Mode::Help:
      return writeText(out, HelpText()) ? 0 : 1;
    case CommandLine::Mode::Version:
      return writeText(out, VersionText()) ? 0 : 1;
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
