// What in a Standard MIDI File a General MIDI Level 1 device will not play,
// or will play differently from what the author heard: the file's target
// system (the reset it sends, the banks and SysEx it uses), and findings such
// as drums off channel 10, bank-dependent programs, drum keys and kits GM1
// lacks, more than 16 channels, bad SysEx, tone edits and effects it
// ignores, more voices than it must have. Each finding says what, where its
// first occurrence is and how often it happens, in a musician's words.
//
// The rules are numbered A1 to A17 (sorted by what they cost the listener):
// errors make notes sound wrong or get lost, warnings change the sound,
// notes only inform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class MidiFileComponent;

enum class GmSeverity : std::uint8_t {
  Info,     // worth knowing; a GM device plays the file as heard
  Warning,  // plays, but differently: effects, tone edits, tuning, voices
  Error,    // notes sound wrong or are lost
};

enum class GmVerdict : std::uint8_t {
  Clean,        // "GM clean": no warnings and no errors
  WithLosses,   // "Plays on GM with losses": warnings only
  NeedsDevice,  // "Needs its original device": some error
};

struct GmFinding {
  GmSeverity severity = GmSeverity::Info;
  std::string rule;          // "A1" to "A17"
  int track = 0;             // of the first occurrence, from 1; 0 for the whole file
  std::int32_t message = 0;  // within that track, from 1; 0 with track 0
  std::int64_t micros = 0;   // its time from the song's start
  // Placed at a time but at no one message (track and message 0): notes of
  // several tracks together.
  bool timeOnly = false;
  std::uint64_t count = 1;  // how many times it happens (messages, notes, ...)
  std::string text;         // UTF-8: "channel 11 is a drum part: a GM device plays it as ..."
};

struct GmCheck {
  GmVerdict verdict = GmVerdict::Clean;
  // The device family the file was made for: "GM", "GM2", "GS", "SC-88",
  // "XG", "MT-32", "Yamaha keyboard"; empty when nothing in it says.
  std::string madeFor;
  // Errors first, then warnings, then notes; each group in file order
  // (track, then message).
  std::vector<GmFinding> findings;
};

// "GM clean", "Plays on GM with losses", "Needs its original device".
std::string_view GmVerdictText(GmVerdict verdict);
// "error", "warning", "info".
std::string_view GmSeverityText(GmSeverity severity);
// A time as minutes and seconds to the hundredth: "01:23.45".
std::string GmTimeText(std::int64_t micros);
// Where a finding is: "track 2, message 15, 00:03.25", "00:03.25" (a
// time alone), or "the whole file".
std::string GmPlaceText(const GmFinding& finding);

// Checks every track of the open file, as read (SysEx edits not applied),
// reading each track once. Throws MidiFileError as the component does when
// a track cannot be read.
GmCheck CheckForGm(MidiFileComponent& file);

// What a copy whose first SysEx became GM System On changed: the original's
// findings the copy no longer has (fixed), and the copy's warnings and
// errors (what the GM System On cannot fix).
struct GmCopyComparison {
  std::vector<GmFinding> fixed;
  std::vector<GmFinding> remaining;
};
GmCopyComparison CompareWithCopy(const GmCheck& original, const GmCheck& copy);

// The check as text, as --check prints it and the window copies it: the
// verdict line, then one line a finding. UTF-8, lines ended by "\n".
std::string GmCheckText(const GmCheck& check);
// One finding's line of that text: "error A5, track 2, message 15,
// 00:03.25, 312 times: channel 11 is a drum part ...", without a line end.
std::string GmFindingText(const GmFinding& finding);
// What the copy named copyName is: its verdict, then what its GM System On
// fixed and what it cannot fix, a line a finding.
std::string GmCopyText(const std::string& copyName, const GmCheck& copy,
                       const GmCopyComparison& comparison);

}  // namespace kelvaro
