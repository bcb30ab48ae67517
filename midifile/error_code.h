// Error codes of MidiFileComponent, passed with its Error event and carried by
// MidiFileError.
#pragma once

#include <cstdint>

namespace kelvaro {

enum class ErrorCode : std::int16_t {
  FileUnreadable = 1,    // missing, unreadable, or too large to hold
  NotMidiFile = 2,       // neither an MThd header nor a RIFF RMID wrapper around one
  HeaderTruncated = 3,   // the header chunk is cut short
  BadEvent = 4,          // an event of the selected track cannot be decoded
  OutOfRange = 5,        // a track or message number out of range, or none selected
  NotOpen = 6,           // a member used while no file is open
  NotSysEx = 7,          // operation 7 on a message that is not an F0 SysEx
  WriteFailed = 8,       // operation 11 could not write the file
  UnknownOperation = 9,  // an operation number the component does not know
};

}  // namespace kelvaro
