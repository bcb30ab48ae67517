// What the SysEx scan needs from the window that shows its report. The same
// scan serves the main window, the command line and the tests.
//
// Report text is the file's bytes, one character per byte, which a window
// decodes for display, and the program's own text, UTF-8, which the scan
// hands over apart. Lines are separated by CR LF.
#pragma once

#include <filesystem>
#include <string_view>

#include "text/encoding_guess.h"
#include "text/own_text.h"
#include "text/utf16_text.h"

namespace kelvaro {

class ReportWindow {
 public:
  virtual ~ReportWindow() = default;
  // The encoding the window shows the open file's text in, asked with the
  // file's bytes before the first line with bytes outside ASCII is added
  // (never for a file whose text is ASCII: ASCII reads the same in every
  // encoding): the guess from the file's text unless the window was told
  // otherwise. Clearing the report forgets it.
  virtual TextEncoding fileEncoding(std::string_view fileBytes) {
    return GuessFileEncoding(fileBytes);
  }
  // Replaces the report text by the empty string.
  virtual void clearReport() = 0;
  // Appends bytes to the report text. Costs time in proportion to the bytes.
  virtual void appendReport(std::string_view bytes) = 0;
  // Appends the program's own text (the line naming the file, the header
  // lines), in pieces of whole characters: it reads as UTF-8 whatever the
  // file's encoding. A window that keeps bytes keeps it marked among them.
  virtual void appendOwnReport(std::string_view utf8) { appendReport(OwnText(utf8)); }
  // Appends text the scan decoded itself (a name written in UTF-16), UTF-8:
  // it reads as it is whatever the file's encoding. A window that keeps
  // bytes keeps it marked among them.
  virtual void appendDecodedReport(std::string_view utf8) { appendReport(MarkedUtf8(utf8)); }
  // Whether "Write new file?" is checked at this moment.
  virtual bool writeNewFileChecked() = 0;
  // Asked before the copy would replace a file that already has its name
  // and holds other bytes: true to replace it. false keeps the file, and the
  // scan ends without writing; a window may also throw to fail the scan.
  virtual bool replaceExistingFile(const std::filesystem::path&) { return false; }
  // Told when the copy's name already holds the copy's bytes: nothing is
  // written.
  virtual void newFileAlreadyThere(const std::filesystem::path&) {}
  // Told right after a SysEx message's line was added, with the message's
  // data as that line shows them (the bytes after the F0; a view valid until
  // the scan goes on). A track walked again after a MIDI port event reports
  // its messages again, each with its own line. A window that names the
  // messages later keeps where each one lies; the default keeps nothing, so
  // a report that is only printed pays one call a message.
  virtual void sysExReported(std::string_view) {}
  // Lets the user interface process its pending events.
  virtual void yield() = 0;
};

}  // namespace kelvaro
