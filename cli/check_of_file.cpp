/*
 * Runs one file's --check. The file is opened in a MIDI file component, or the bytes of standard
 * input are used when the path names it, and the file is checked for General MIDI; the verdict's
 * text is gathered in a BufferedOutput. With writeNewFile, a silent scan writes the copy as
 * --report would, and the copy is then opened, checked and compared with the original. Any
 * exception becomes the file's error message.
 */
#include "cli/check_of_file.h"

#include "cli/control_escapes.h"
#include "cli/file_text.h"
#include "cli/json_windows.h"
#include "cli/standard_input.h"
#include "gmcheck/gm_check.h"
#include "midifile/midi_file_component.h"
#include "midifile/path_utf8.h"
#include "report/sysex_scan.h"

namespace kelvaro {

bool CheckOfFile(const std::filesystem::path& file, const FileRun& run, const TextSink& sink,
                 std::string& error) {
  BufferedOutput output(sink, run.escapeControls);
  bool done = true;
  try {
    MidiFileComponent mf1;
    mf1.FilePath(file);
    if (file == kStandardInputPath) mf1.OpenBytes(ReadStandardInput());
    mf1.Operation(kOperationOpen);
    const GmCheck check = CheckForGm(mf1);
    output.text() += GmCheckText(check);
    if (run.writeNewFile) {
      // A refusal planned for the whole run stops the file before anything is written, and the
      // catch below turns it into the error.
      if (!run.copy.refusal.empty()) throw MidiFileError(ErrorCode::WriteFailed, run.copy.refusal);
      SilentReport silent(run.copy, file);
      ScanFile(file, mf1, silent);
      if (silent.alreadyThere() && run.copyResult != nullptr) {
        *run.copyResult = CopyResult::AlreadyThere;
      }
      MidiFileComponent copy;
      const std::filesystem::path copyPath = NewFileName(file);
      copy.FilePath(copyPath);
      copy.Operation(kOperationOpen);
      const GmCheck copyCheck = CheckForGm(copy);
      const std::string name = PathUtf8(copyPath.filename());
      output.text() += "\n" + GmCopyText(run.escapeControls ? EscapeControls(name) : name,
                                         copyCheck, CompareWithCopy(check, copyCheck));
    }
  } catch (const std::exception& failure) {
    error = FailureMessage(file, failure);
    done = false;
  }
  // Text gathered before a failure is still sent.
  output.close();
  return done;
}

}  // namespace kelvaro
