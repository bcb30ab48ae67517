/*
 * Makes one file's --report or --lyrics text: each function buffers output to the sink, gives the
 * component the file (or standard input's bytes under "-"), and runs the scan or the lyrics
 * extraction inside runTrapped. It then finishes the text and closes the output whether or not the
 * work failed, so the text made before a failure is still sent.
 */
#include "cli/file_text.h"

#include <new>

#include "cli/console_windows.h"
#include "cli/standard_input.h"
#include "lyrics/lyrics_extraction.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"

namespace kelvaro {
namespace {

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

}  // namespace

bool ReportOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error) {
  BufferedOutput output(sink, run.escapeControls);
  MidiFileComponent mf1;
  ConsoleReport report(output, run, file);
  bool done = runTrapped(
      file,
      [&] {
        chooseFile(mf1, file);
        ScanFile(file, mf1, report);
      },
      error);
  // Called after a failure too, so the report's text up to where it stopped goes out.
  report.finish();
  // A refused copy fails the file only after the report is made in full; a scan that already
  // failed keeps its own error.
  if (done && run.writeNewFile && !run.copy.refusal.empty()) {
    error = run.copy.refusal;
    done = false;
  }
  output.close();
  return done;
}

bool LyricsOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                  std::string& error) {
  BufferedOutput output(sink, run.escapeControls);
  MidiFileComponent mf1;
  ConsoleLyrics lyrics(output, run);
  const bool done = runTrapped(
      file,
      [&] {
        chooseFile(mf1, file);
        ShowLyrics(mf1, lyrics);
      },
      error);
  lyrics.finish();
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

}  // namespace kelvaro
