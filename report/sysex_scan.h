// The SysEx scan: a report of a MIDI file's header, tracks and system-exclusive
// messages, optionally writing a copy whose first SysEx becomes General MIDI
// System On (F0 7E 7F 09 01 F7).
#pragma once

#include <filesystem>
#include <string_view>

#include "midifile/midi_file_component.h"
#include "report/report_window.h"

namespace kelvaro {

// Appends CR LF and the line to the report.
void AddReportLine(ReportWindow& window, std::string_view line);

// Scans currentFileName through mf1 into the window's report. Does nothing
// for an empty name. A failure ends the scan where it stands: the exception
// propagates, the lines added so far stay, and mf1 stays open.
void ScanFile(const std::filesystem::path& currentFileName, MidiFileComponent& mf1,
              ReportWindow& window);

// Whether file holds exactly the copy that ScanFile, with "Write new file?"
// checked, writes of original. Writes nothing; false when either cannot be
// read whole, or when both names are one file.
bool HoldsCopyOf(const std::filesystem::path& file, const std::filesystem::path& original);

// The name the rewritten copy is written under: the path less its last four
// characters, followed by "1.mid" (song.kar gives song1.mid).
std::filesystem::path NewFileName(const std::filesystem::path& scanned);

}  // namespace kelvaro
