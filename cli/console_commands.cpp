#include "cli/console_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/collection_run.h"
#include "cli/file_encoding.h"
#include "cli/output_writer.h"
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
// the scan. Without a file, the text stays in memory for the caller.
class Output {
 public:
  // Room for a block and the piece that completes it, so that the buffer is
  // not moved (and briefly held twice) as it fills.
  explicit Output(std::FILE* file) {
    if (file == nullptr) return;
    writer_.emplace(file);
    text_.reserve(kBlock + kBlock / 2);
  }
  std::string& text() { return text_; }
  void writeIfLarge() {
    if (text_.size() >= kBlock) write();
  }
  void write() {
    if (!writer_) return;
    if (!writer_->write(text_)) noteFailure();
    text_.clear();
  }
  // Writes the rest; false when any write failed.
  bool close() {
    write();
    if (writer_ && !writer_->flush()) noteFailure();
    return error_ == 0;
  }
  const char* reason() const { return std::strerror(error_); }

 private:
  static constexpr std::size_t kBlock = 1 << 20;

  void noteFailure() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }

  std::optional<OutputWriter> writer_;
  std::string text_;
  int error_ = 0;
};

// Bytes below 0x80 without a CR: text that no decoding changes and that
// neither ends nor begins a line break. Checked eight bytes at a time, as
// report lines run to dozens of bytes.
bool plainAscii(std::string_view bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    const std::uint64_t crBytes = word ^ (kOnes * '\r');  // zero where a byte is CR
    if ((word | ((crBytes - kOnes) & ~crBytes)) & kHighBits) return false;
  }
  for (; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) >= 0x80 || bytes[i] == '\r') return false;
  }
  return true;
}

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
    return encoding_.streamIn(decoder_, fileBytes);
  }
  // The scan clears the box before its first line, when nothing is out yet.
  void clearReport() override {
    output_.text().clear();
    decoder_.reset();
    decoderIdle_ = true;
    empty_ = true;
  }
  // Report lines are almost always plain ASCII, which reads the same in every
  // encoding: while the decoder holds nothing, they and the line breaks
  // between them go straight out.
  void appendReport(std::string_view bytes) override {
    if (bytes.empty()) return;
    empty_ = false;
    if (decoderIdle_ && bytes == "\r\n") {
      output_.text().push_back('\n');
    } else if (decoderIdle_ && plainAscii(bytes)) {
      output_.text().append(bytes);
    } else {
      decoder_.feed(bytes);
      // A piece that ends a line leaves nothing held.
      decoderIdle_ = bytes.ends_with("\r\n");
    }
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
  bool decoderIdle_ = true;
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
  StreamedLyrics(Output& output, const std::string& encoding)
      : output_(output), encoding_(encoding), decoder_(output.text()) {}

  TextEncoding fileEncoding(std::string_view fileBytes) override {
    return encoding_.streamIn(decoder_, fileBytes);
  }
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
  FileEncoding encoding_;
  DisplayTextStream decoder_;
  std::string caption_;
  std::string held_;
  bool streaming_ = false;
};

// Writes a short text at once; false when that failed.
bool writeText(std::FILE* file, std::string_view text) {
  OutputWriter writer(file);
  const bool written = writer.write(text);
  return writer.flush() && written;
}

// Runs one piece of work; a failure's message is kept in error.
template <typename Work>
bool runTrapped(Work&& work, std::string& error) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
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
bool reportInto(Output& output, const std::filesystem::path& file, bool writeNewFile,
                const std::string& encoding, std::string& error) {
  MidiFileComponent mf1;
  StreamedReport report(output, writeNewFile, encoding);
  const bool done = runTrapped(
      [&] {
        chooseFile(mf1, file);
        ScanFile(file, mf1, report);
      },
      error);
  report.finish();
  return done;
}

bool lyricsInto(Output& output, const std::filesystem::path& file, const std::string& encoding,
                std::string& error) {
  MidiFileComponent mf1;
  StreamedLyrics lyrics(output, encoding);
  const bool done = runTrapped(
      [&] {
        chooseFile(mf1, file);
        ShowLyrics(mf1, lyrics);
      },
      error);
  lyrics.finish();
  return done;
}

// The rest of the output written, and the failure's reason, if any, after
// the text it interrupted.
int finishOutput(Output& output, bool done, const std::string& error, std::FILE* err) {
  if (!done) writeText(err, error + "\n");
  if (!output.close()) {
    writeText(err, std::string("kelvaro: cannot write the output: ") + output.reason() + "\n");
    return 1;
  }
  return done ? 0 : 1;
}

int runReport(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  Output output(out);
  std::string error;
  const bool done =
      reportInto(output, commandLine.file, commandLine.writeNewFile, commandLine.encoding, error);
  return finishOutput(output, done, error, err);
}

int runLyrics(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  Output output(out);
  std::string error;
  const bool done = lyricsInto(output, commandLine.file, commandLine.encoding, error);
  return finishOutput(output, done, error, err);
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

bool ReportOfFile(const std::filesystem::path& file, bool writeNewFile, const std::string& encoding,
                  std::string& text, std::string& error) {
  Output output(nullptr);
  const bool done = reportInto(output, file, writeNewFile, encoding, error);
  text = std::move(output.text());
  return done;
}

bool LyricsOfFile(const std::filesystem::path& file, const std::string& encoding, std::string& text,
                  std::string& error) {
  Output output(nullptr);
  const bool done = lyricsInto(output, file, encoding, error);
  text = std::move(output.text());
  return done;
}

int RunConsoleCommand(const CommandLine& commandLine, std::FILE* out, std::FILE* err) {
  switch (commandLine.mode) {
    case CommandLine::Mode::Report:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runReport(commandLine, out, err);
    case CommandLine::Mode::Lyrics:
      if (IsCollectionRun(commandLine)) return RunCollection(commandLine, out, err);
      return runLyrics(commandLine, out, err);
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
