#include "bench/fuzz/program_harness.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "bench/fuzz/harness_support.h"
#include "cli/console_commands.h"
#include "lyrics/lyrics_extraction.h"
#include "lyrics/lyrics_file.h"
#include "midifile/midi_file_component.h"
#include "midifile/smf_layout.h"
#include "report/sysex_scan.h"
#include "text/display_text.h"
#include "text/encoding_guess.h"
#include "text/text_decoder.h"
#include "text/utf8.h"

namespace kelvaro_fuzz {
namespace {

namespace fs = std::filesystem;
using kelvaro::MidiFileComponent;
using kelvaro::MidiFileError;

const std::string kGmSystemOn = "\x7E\x7F\x09\x01\xF7";

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The windows record the encoding they were told to show the file's text
// in (the guess, as the command line makes it), so that the text boxes are
// read as the command line reads them.
struct ScanWindow : kelvaro::ReportWindow {
  std::string text;
  kelvaro::TextDecoder decoder;
  kelvaro::TextEncoding fileEncoding(std::string_view fileBytes) override {
    decoder = kelvaro::TextDecoder(kelvaro::GuessFileEncoding(fileBytes));
    return decoder.encoding();
  }
  void clearReport() override { text.clear(); }
  void appendReport(std::string_view bytes) override { text += bytes; }
  bool writeNewFileChecked() override { return true; }
  void yield() override {}
};

struct LyricsWindow : kelvaro::LyricsWindow {
  std::string caption;
  std::string text;
  kelvaro::TextDecoder decoder;
  kelvaro::TextEncoding fileEncoding(std::string_view fileBytes) override {
    decoder = kelvaro::TextDecoder(kelvaro::GuessFileEncoding(fileBytes));
    return decoder.encoding();
  }
  void setCaption(std::string_view bytes) override { caption = bytes; }
  void clearLyrics() override { text.clear(); }
  void appendLyrics(std::string_view bytes) override { text += bytes; }
  void showWindow() override {}
  void yield() override {}
};

// Runs work; true when it finished, false when it failed as the program may
// (a MidiFileError naming the file). Anything else is a finding.
template <class Work>
bool finishes(Work work, const fs::path& file, const std::string& what) {
  try {
    work();
    return true;
  } catch (const MidiFileError& e) {
    require(std::string_view(e.what()).find(file.string()) != std::string_view::npos,
            what + ": the error does not name the file: " + e.what());
    return false;
  }
}

using Messages = std::vector<std::vector<std::pair<int, std::string>>>;

// Every track's messages: status and meta text or SysEx data (meta kind first).
Messages walk(const fs::path& file) {
  MidiFileComponent mf;
  mf.FilePath(file);
  mf.Operation(kelvaro::kOperationOpen);
  Messages out;
  for (int t = 1; t <= mf.TrackCount(); ++t) {
    mf.CurrentTrack(t);
    auto& track = out.emplace_back();
    for (std::int32_t k = 1; k <= mf.MessageCount(); ++k) {
      mf.CurrentMessage(k);
      const int status = mf.StatusByte();
      std::string data =
          status == kelvaro::kStatusMeta
              ? std::string(1, static_cast<char>(mf.MetaKind())) + std::string(mf.MetaText())
              : std::string(mf.SysExData());
      track.emplace_back(status, std::move(data));
    }
  }
  return out;
}

// The copy's chunk lengths: a track holding the replaced SysEx, and the RIFF
// sizes when they changed, match the copy's bytes; other tracks keep the
// source's declared lengths.
void checkLengths(std::string_view source, std::string_view copy, int editedTrack) {
  auto layoutOf = [](std::string_view b) {
    return kelvaro::ReadSmfLayout(reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
  };
  const auto before = layoutOf(source);
  const auto after = layoutOf(copy);
  require(after.layout.has_value(), "the copy's layout cannot be read: " +
                                        (after.error ? after.error->cause : std::string()));
  require(before.layout->tracks.size() == after.layout->tracks.size(),
          "the copy has another number of tracks");
  for (std::size_t i = 0; i < after.layout->tracks.size(); ++i) {
    const kelvaro::ChunkSpan& chunk = after.layout->tracks[i];
    const std::string track = "the copy's track " + std::to_string(i + 1);
    if (static_cast<int>(i + 1) == editedTrack) {
      require(chunk.declaredLength == chunk.dataEnd - chunk.dataBegin(),
              track + " declares " + std::to_string(chunk.declaredLength) + " bytes and holds " +
                  std::to_string(chunk.dataEnd - chunk.dataBegin()));
    } else {
      require(chunk.declaredLength == before.layout->tracks[i].declaredLength,
              track + " changed its declared length");
    }
  }
  if (after.layout->riff && editedTrack != 0) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(copy.data());
    const std::size_t at = after.layout->riff->dataSizeOffset;
    const std::uint32_t dataSize =
        b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    require(dataSize == after.layout->smfEnd - after.layout->smfBegin,
            "the copy's RIFF data chunk declares " + std::to_string(dataSize) +
                " bytes and holds " +
                std::to_string(after.layout->smfEnd - after.layout->smfBegin));
    const std::uint32_t riffSize =
        b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
    require(std::size_t{riffSize} + 8 <= copy.size(), "the copy's RIFF chunk runs past its end");
  }
}

// The scan with the box checked, then the copy against the source.
bool checkScan(std::string_view bytes, const fs::path& source, const fs::path& copy,
               std::string& report, kelvaro::TextDecoder& decoder) {
  MidiFileComponent mf1;
  ScanWindow window;
  const bool done = finishes([&] { kelvaro::ScanFile(source, mf1, window); }, source, "the scan");
  report = window.text;
  decoder = window.decoder;
  require(readBytes(source) == bytes, "the scan changed the source");
  const std::set<std::string> expected =
      done ? std::set<std::string>{"song.mid", "song1.mid"} : std::set<std::string>{"song.mid"};
  require(namesIn(source.parent_path()) == expected,
          "the scan left other files in the folder, or no copy");
  if (!done) return false;

  Messages messages = walk(source);
  int editedTrack = 0;
  for (std::size_t t = 0; t < messages.size() && editedTrack == 0; ++t) {
    for (auto& [status, data] : messages[t]) {
      if (status == kelvaro::kStatusSysEx) {
        data = kGmSystemOn;
        editedTrack = static_cast<int>(t + 1);
        break;
      }
    }
  }
  require(walk(copy) == messages,
          "the copy does not re-read to the source's messages with only "
          "the first SysEx changed");
  const std::string copied = readBytes(copy);
  if (editedTrack == 0) require(copied == bytes, "a copy without a SysEx to change differs");
  checkLengths(bytes, copied, editedTrack);
  return true;
}

struct ConsoleRun {
  int status = 0;
  std::string out;
  std::string err;
};

// A stream for the command line to write to, in a file of its own beside the
// scratch folder, removed afterwards. (std::tmpfile on Windows makes its
// files in the drive's root with names that processes running at once share.)
class CapturedStream {
 public:
  explicit CapturedStream(const fs::path& path) : path_(path) {
    file_ = std::fopen(path_.string().c_str(), "w+b");
    if (file_ == nullptr) throw std::runtime_error("the harness cannot make a temporary file");
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  ~CapturedStream() {
    std::fclose(file_);
    std::error_code ec;
    fs::remove(path_, ec);
  }
  std::FILE* get() const { return file_; }

 private:
  fs::path path_;
  std::FILE* file_ = nullptr;
};

ConsoleRun runConsole(const kelvaro::CommandLine& commandLine) {
  const fs::path folder = commandLine.file.parent_path().parent_path();
  CapturedStream out(folder / "console-out.txt");
  CapturedStream err(folder / "console-err.txt");
  ConsoleRun run;
  run.status = kelvaro::RunConsoleCommand(commandLine, out.get(), err.get());
  run.out = readAll(out.get());
  run.err = readAll(err.get());
  return run;
}

// What the command line prints for a text box: its lines as UTF-8, joined and
// ended by "\n"; nothing for an empty box.
std::string printed(std::string_view box,
                    const kelvaro::TextDecoder& decoder = kelvaro::TextDecoder()) {
  return box.empty() ? std::string() : kelvaro::DisplayText(box, decoder) + "\n";
}

void checkConsoleStatus(const ConsoleRun& run, bool windowsDone, const fs::path& source,
                        const std::string& what) {
  require(run.status == (windowsDone ? 0 : 1),
          what + ": exit status " + std::to_string(run.status) + " where the windows " +
              (windowsDone ? "finished" : "failed"));
  require(windowsDone == run.err.empty(), what + ": standard error does not match the outcome");
  require(windowsDone || run.err.find(source.string()) != std::string::npos,
          what + ": the error does not name the file: " + run.err);
}

// The command line for one file, as the parser makes it.
kelvaro::CommandLine commandLineFor(kelvaro::CommandLine::Mode mode, bool writeNewFile,
                                    const fs::path& file) {
  kelvaro::CommandLine line;
  line.mode = mode;
  line.writeNewFile = writeNewFile;
  line.file = file;
  line.paths = {file};
  return line;
}

void checkReportCommand(std::string_view bytes, const fs::path& source, const fs::path& copy,
                        bool scanDone, const std::string& report,
                        const kelvaro::TextDecoder& decoder) {
  const std::string scanCopy = scanDone ? readBytes(copy) : std::string();
  std::error_code ec;
  fs::remove(copy, ec);
  const ConsoleRun run =
      runConsole(commandLineFor(kelvaro::CommandLine::Mode::Report, true, source));
  checkConsoleStatus(run, scanDone, source, "--report --write-new-file");
  require(run.out == printed(report, decoder), "--report prints other than the report box");
  require(readBytes(source) == bytes, "--report changed the source");
  if (scanDone) require(readBytes(copy) == scanCopy, "--write-new-file wrote another copy");
  const std::set<std::string> expected =
      scanDone ? std::set<std::string>{"song.mid", "song1.mid"} : std::set<std::string>{"song.mid"};
  require(namesIn(source.parent_path()) == expected, "--report left other files in the folder");
}

void checkLyrics(std::string_view bytes, const fs::path& source) {
  MidiFileComponent mf1;
  LyricsWindow window;
  mf1.FilePath(source);
  const bool done =
      finishes([&] { kelvaro::ShowLyrics(mf1, window); }, source, "the lyrics extraction");
  if (done) {
    require(window.text.starts_with("\r\n          "),
            "the lyrics text does not start with "
            "an indented line");
  }
  const ConsoleRun run =
      runConsole(commandLineFor(kelvaro::CommandLine::Mode::Lyrics, false, source));
  checkConsoleStatus(run, done, source, "--lyrics");
  require(run.out == printed(window.caption) + printed(window.text, window.decoder),
          "--lyrics prints other than the lyrics window holds");
  require(readBytes(source) == bytes, "the lyrics changed the source");
}

// The enhanced LRC a window would save: UTF-8, each line after the tags
// timed, lines in time order. --elrc --save writes exactly it into song.lrc,
// and nothing when the song has no lyrics or fails to read.
void checkLrc(std::string_view bytes, const fs::path& source) {
  std::string lrc;
  bool made = false;
  try {
    lrc = kelvaro::LyricsFileText({source, std::nullopt, std::nullopt},
                                  kelvaro::LyricsFileForm::EnhancedLrc);
    made = true;
  } catch (const kelvaro::LyricsError& e) {
    require(std::string_view(e.what()).find(source.string()) != std::string_view::npos,
            std::string("the LRC's failure does not name the file: ") + e.what());
  } catch (const MidiFileError&) {
  }
  if (made) {
    require(kelvaro::IsValidUtf8(lrc), "the LRC is not UTF-8");
    require(lrc.ends_with('\n'), "the LRC does not end with a line end");
    std::string last = "00:00.00";
    std::size_t start = 0;
    while (start < lrc.size()) {
      const std::size_t end = lrc.find('\n', start);
      const std::string_view line = std::string_view(lrc).substr(start, end - start);
      require(line.starts_with('['), "an LRC line without its tag or time: " + std::string(line));
      if (line.size() > 9 && line[1] >= '0' && line[1] <= '9') {
        const std::string time(line.substr(1, line.find(']') - 1));
        require(time.size() > last.size() || (time.size() == last.size() && time >= last),
                "LRC lines out of time order: " + last + " then " + time);
        last = time;
      }
      start = end + 1;
    }
  }
  kelvaro::CommandLine line = commandLineFor(kelvaro::CommandLine::Mode::Lrc, false, source);
  line.enhancedLrc = true;
  line.save = true;
  const ConsoleRun run = runConsole(line);
  checkConsoleStatus(run, made, source, "--elrc --save");
  const fs::path saved = fs::path(source).replace_extension(".lrc");
  require(fs::exists(saved) == made,
          made ? "--elrc --save wrote no LRC" : "--elrc --save wrote an LRC of a failed song");
  if (made) require(readBytes(saved) == lrc, "--elrc --save wrote another LRC");
  require(readBytes(source) == bytes, "--elrc --save changed the source");
  std::error_code ec;
  fs::remove(saved, ec);
}

}  // namespace

std::optional<std::string> CheckProgramPaths(std::string_view bytes, const fs::path& workDir) {
  const fs::path folder = workDir / "program";
  const fs::path source = folder / "song.mid";
  const fs::path copy = folder / "song1.mid";
  std::optional<std::string> finding = FindingOf([&] {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    writeBytes(source, bytes);
    std::string report;
    kelvaro::TextDecoder decoder;
    const bool scanDone = checkScan(bytes, source, copy, report, decoder);
    checkReportCommand(bytes, source, copy, scanDone, report, decoder);
    checkLyrics(bytes, source);
    checkLrc(bytes, source);
  });
  if (finding) return finding;
  // The component's round lists the work folder: leave nothing in it.
  std::error_code ec;
  fs::remove_all(folder, ec);
  return std::nullopt;
}

}  // namespace kelvaro_fuzz
