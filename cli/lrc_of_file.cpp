#include "cli/lrc_of_file.h"

#include <map>
#include <optional>
#include <system_error>

#include "cli/control_escapes.h"
#include "cli/file_text.h"
#include "cli/standard_input.h"
#include "lyrics/lyrics_file.h"
#include "midifile/file_comparison.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "text/text_encoding.h"

namespace kelvaro {
namespace {

// With several files, nothing from a file may pass for an output line of the
// program's own: the text is escaped line by line.
std::string escapedLines(const std::string& text) {
  std::string escaped;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    escaped += EscapeControls(std::string_view(text).substr(start, stop - start));
    if (end == std::string::npos) break;
    escaped += '\n';
    start = end + 1;
  }
  return escaped;
}

[[noreturn]] void refuse(const std::filesystem::path& lrc, const std::filesystem::path& song,
                         const std::string& why) {
  throw MidiFileError(ErrorCode::WriteFailed,
                      PathUtf8(lrc) + ": cannot write the LRC of " + PathUtf8(song) + ": " + why);
}

void save(const std::filesystem::path& song, const FileRun& run, const std::string& text) {
  const std::filesystem::path lrc = LrcFileName(song);
  const auto produce = [&text](const ByteSink& sink) {
    sink(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  switch (CompareFileAtPath(lrc, produce)) {
    case FileAtPath::SameBytes:
      return;
    case FileAtPath::OtherContent: {
      // A song named song.lrc would be its own LRC's name.
      std::error_code same;
      if (std::filesystem::equivalent(lrc, song, same)) {
        refuse(lrc, song, "that is the song itself; it was left as it is");
      }
      // A file the run reads is never replaced, whatever --overwrite says.
      if (run.copy.inputs != nullptr && run.copy.inputs->contains(lrc)) {
        refuse(lrc, song,
               "that file is also read in this run and holds other bytes; it was left as it is");
      }
      if (!run.copy.overwrite) {
        refuse(lrc, song,
               "the file already exists and holds other bytes; it was left as it is "
               "(--overwrite replaces it)");
      }
      WriteLyricsFile(lrc, text, ExistingFile::Replace);
      return;
    }
    case FileAtPath::Absent:
      WriteLyricsFile(lrc, text, ExistingFile::Keep);
      return;
    case FileAtPath::Folder:
      refuse(lrc, song, "a folder has that name; it was left as it is");
    case FileAtPath::NotAFile:
      refuse(lrc, song,
             "something other than a file (a FIFO, a device) has that name; it was left as it is");
  }
}

}  // namespace

bool LrcOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
               std::string& error) {
  try {
    if (run.saveLrc && !run.copy.refusal.empty()) {
      error = run.copy.refusal;
      return false;
    }
    SongSource song{file, std::nullopt, std::nullopt};
    if (!run.encoding.empty()) song.encoding = FindEncoding(run.encoding);
    if (file == kStandardInputPath) song.bytes = ReadStandardInput();
    const std::string text =
        LyricsFileText(song, run.enhancedLrc ? LyricsFileForm::EnhancedLrc : LyricsFileForm::Lrc);
    if (run.saveLrc) {
      save(file, run, text);
      return true;
    }
    // An output that fails is the run's to report, as for the other texts.
    BufferedOutput output(sink);
    output.text() = run.escapeControls ? escapedLines(text) : text;
    output.close();
    return true;
  } catch (const LyricsError& e) {
    error = e.what();  // it names the file
    return false;
  } catch (const std::exception& e) {
    error = FailureMessage(file, e);
    return false;
  }
}

std::vector<std::string> PlanLrcSaves(const std::vector<ListedFile>& files, RunInputs& inputs) {
  std::vector<std::string> refusals(files.size());
  std::map<std::filesystem::path, std::size_t> firstWithName;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].error.empty() || files[i].path == kStandardInputPath) continue;
    inputs.add(files[i].path);
    const std::filesystem::path lrc = LrcFileName(files[i].path);
    const auto [first, isFirst] = firstWithName.emplace(ResolvedPath(lrc), i);
    if (!isFirst) {
      refusals[i] = PathUtf8(lrc) + ": cannot write the LRC of " + PathUtf8(files[i].path) + ": " +
                    PathUtf8(files[first->second].path) +
                    ", earlier in this run, has an LRC of the same name; nothing was written";
    }
  }
  return refusals;
}

}  // namespace kelvaro
