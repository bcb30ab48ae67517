// The SysEx scan. A track's header line is held back until the track shows
// something worth reporting (a tempo, a name or a SysEx), so that tracks of
// plain notes cost one line each at most; a track with nothing to show gets
// its line when the next track starts or after the last one.
//
// Nothing here catches: a failure of the component or the window ends the
// scan where it stands and leaves the lines added so far.
#include "report/sysex_scan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "midifile/file_state.h"
#include "midifile/path_utf8.h"
#include "text/encoding_guess.h"
#include "text/text_forms.h"
#include "text/utf16_text.h"

namespace kelvaro {
namespace {

constexpr int kMetaTrackName = 0x03;
constexpr int kMetaMidiPort = 0x21;
constexpr int kMetaSetTempo = 0x51;

// Data bytes listed on a SysEx line; the length still counts them all.
constexpr std::size_t kSysExBytesShown = 20;

// Marks the first SysEx as replaced, so no later one is.
constexpr int kSysExReplaced = 9999;

// General MIDI System On without its leading F0.
std::string gmSystemOn() { return std::string{'\x7E', '\x7F', '\x09', '\x01', '\xF7'}; }

std::string trackHeader(int track, std::int32_t messageCount) {
  std::string line = " ";
  line += lastChars("  " + strForm(track), 3);
  line += " Messages: ";
  line += lastChars("    " + strForm(messageCount), 6);
  line += " Name: ";
  return line;
}

// Built into a buffer kept for the whole scan: files with hundreds of
// thousands of SysEx messages then build their lines without allocating.
void buildSysExLine(std::string& line, std::int32_t message, std::string_view data) {
  line.assign("     No ");
  appendStrForm(line, message);
  line += " - Length: ";
  appendStrForm(line, static_cast<std::int64_t>(data.size()) + 1);
  line += " - F0";
  const std::size_t shown = std::min(data.size(), kSysExBytesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    line.push_back(' ');
    appendHexForm(line, static_cast<unsigned char>(data[i]));
  }
}

}  // namespace

void AddReportLine(ReportWindow& window, std::string_view line) {
  window.appendReport("\r\n");
  window.appendReport(line);
}

namespace {

// A line of the program's own, such as the one naming the file.
void addOwnLine(ReportWindow& window, std::string_view line) {
  window.appendReport("\r\n");
  window.appendOwnReport(line);
}

// The copy never replaces a file it did not write unless the window says so:
// a file that already holds the copy's bytes is left untouched (running the
// conversion again changes nothing), a folder or a FIFO of its name is never
// replaced, and a file that appears while the copy is written is kept.
void writeNewFile(const std::filesystem::path& scanned, MidiFileComponent& mf1,
                  ReportWindow& window) {
  mf1.FilePath(NewFileName(scanned));
  const FileAtPath existing = mf1.CompareFileAtPath();
  switch (existing) {
    case FileAtPath::SameBytes:
      window.newFileAlreadyThere(mf1.FilePath());
      return;
    case FileAtPath::Folder:
    case FileAtPath::NotAFile:
      throw MidiFileError(ErrorCode::WriteFailed,
                          PathUtf8(mf1.FilePath()) + ": cannot write the copy of " +
                              PathUtf8(scanned) + ": " +
                              (existing == FileAtPath::Folder
                                   ? "a folder has that name"
                                   : "something that is not a file (a FIFO, a device or a "
                                     "socket) has that name") +
                              "; it was left as it is");
    case FileAtPath::OtherContent:
      if (!window.replaceExistingFile(mf1.FilePath())) return;
      mf1.ExistingFileOnWrite(ExistingFile::Replace);
      break;
    case FileAtPath::Absent:
      mf1.ExistingFileOnWrite(ExistingFile::Keep);
      break;
  }
  mf1.Operation(kOperationWrite);
  // Another run put the same copy there while this one wrote it.
  if (mf1.FoundCopyInPlace()) window.newFileAlreadyThere(mf1.FilePath());
}

}  // namespace

void ScanFile(const std::filesystem::path& currentFileName, MidiFileComponent& mf1,
              ReportWindow& window) {
  if (currentFileName.empty()) return;

  const std::string systemOn = gmSystemOn();
  mf1.FilePath(currentFileName);
  mf1.Operation(kOperationOpen);

  window.clearReport();
  addOwnLine(window, " File name: " + PathUtf8(mf1.FilePath()));
  addOwnLine(window, " No of tracks: " + strForm(mf1.TrackCount()));
  addOwnLine(window, " Track Format: " + strForm(mf1.FileFormat()) +
                         " Time Format: " + strForm(mf1.TimeDivision()));

  std::string headerPending;
  std::string sysExLine;
  bool headerShown = false;
  bool portHandled = false;
  bool encodingTold = false;
  TextEncoding encoding = Utf8Encoding();
  int sysExCount = 0;

  auto showHeader = [&] {
    if (!headerShown) {
      AddReportLine(window, headerPending);
      headerShown = true;
    }
  };

  const int trackCount = mf1.TrackCount();
  for (int track = 1; track <= trackCount; ++track) {
    // The first MIDI port event of the scan sends its track back to its
    // first message; the pass then starts over, yield and all.
    bool walkAgain = false;
    do {
      walkAgain = false;
      window.yield();
      if (!headerShown) AddReportLine(window, headerPending);
      mf1.CurrentTrack(track);
      const std::int32_t messageCount = mf1.MessageCount();
      headerPending = trackHeader(track, messageCount);
      headerShown = false;

      for (std::int32_t message = 1; message <= messageCount; ++message) {
        mf1.CurrentMessage(message);
        const int status = mf1.StatusByte();
        if (status == kStatusMeta) {
          const int kind = mf1.MetaKind();
          if (kind == kMetaSetTempo) {
            showHeader();
          } else if (kind == kMetaTrackName) {
            const std::string_view name = mf1.MetaText();
            // The report stays bytes; the window learns the file's encoding
            // before the first line that needs it.
            const bool needsEncoding = NeedsEncoding(name);
            if (!encodingTold && needsEncoding) {
              encoding = window.fileEncoding(mf1.FileBytes());
              encodingTold = true;
            }
            // A name in UTF-16 goes to the window as the text it is.
            const std::optional<Utf16Text> utf16 =
                needsEncoding ? FindUtf16Text(name, encoding) : std::nullopt;
            // Every name event gets its own line, even after the header.
            if (utf16) {
              AddReportLine(window, headerPending);
              window.appendDecodedReport(Utf16ToUtf8(*utf16));
            } else {
              AddReportLine(window, headerPending + std::string(name));
            }
            headerShown = true;
          } else if (kind == kMetaMidiPort && !portHandled) {
            mf1.RewindTrack(1);
            mf1.Operation(kOperationRewindTrack);
            portHandled = true;
            walkAgain = true;
            break;
          }
        } else if (status == kStatusSysEx) {
          ++sysExCount;
          showHeader();
          const std::string_view data = mf1.SysExData();
          buildSysExLine(sysExLine, message, data);
          AddReportLine(window, sysExLine);
          window.sysExReported(data);
          if (sysExCount == 1 && window.writeNewFileChecked()) {
            mf1.SysExData(systemOn);
            mf1.Operation(kOperationStoreSysEx);
            sysExCount = kSysExReplaced;
          }
        }
      }
    } while (walkAgain);
  }
  if (!headerShown) AddReportLine(window, headerPending);

  // The empty line and the end line as two lines, so that every line break
  // the window is given stands alone.
  AddReportLine(window, "");
  addOwnLine(window, " End of MID File");

  if (window.writeNewFileChecked()) writeNewFile(currentFileName, mf1, window);
  mf1.Operation(kOperationClose);
}

// The first SysEx in track and message order is the one the scan replaces,
// whatever MIDI port event sends a track back to its start; every track is
// decoded, as the scan fails on a track it cannot decode and writes nothing.
bool HoldsCopyOf(const std::filesystem::path& file, const std::filesystem::path& original) {
  const auto fileState = StateOfFile(file);
  const auto originalState = StateOfFile(original);
  if (!fileState || !originalState || fileState->identity == originalState->identity) return false;
  try {
    MidiFileComponent mf1;
    mf1.FilePath(original);
    mf1.Operation(kOperationOpen);
    bool replaced = false;
    for (int track = 1; track <= mf1.TrackCount(); ++track) {
      mf1.CurrentTrack(track);
      const std::int32_t messageCount = mf1.MessageCount();
      for (std::int32_t message = 1; message <= messageCount && !replaced; ++message) {
        mf1.CurrentMessage(message);
        if (mf1.StatusByte() != kStatusSysEx) continue;
        mf1.SysExData(gmSystemOn());
        mf1.Operation(kOperationStoreSysEx);
        replaced = true;
      }
    }
    mf1.FilePath(file);
    return mf1.CompareFileAtPath() == FileAtPath::SameBytes;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kelvaro
