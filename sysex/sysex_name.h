// What a system-exclusive message is, in words: the name of the message (with
// its value where the table knows how to read it), the manufacturer its ID
// names, and whether its checksum holds. From a table of byte patterns and
// the manufacturer IDs, compiled into the program; nothing is read at run
// time and nothing allocates but the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

enum class ChecksumState : std::uint8_t {
  None,  // the message carries no checksum, or too few bytes to hold one
  Ok,
  Bad,
};

// Where the name came from.
enum class NameSource : std::uint8_t {
  Pattern,       // a row of the table matched
  Manufacturer,  // no row did; the name is the manufacturer's
  None,          // neither: name and manufacturer are empty
};

struct SysExName {
  std::string name;               // "GS Reset", "Master Volume 100"; empty when unknown
  std::string_view manufacturer;  // "Roland Corporation"; empty when the ID is unknown
  ChecksumState checksum = ChecksumState::None;
  NameSource source = NameSource::None;
  // The General MIDI class of the matched row ("reset-gs", "gs-part", ...);
  // empty when no row matched.
  std::string_view gmClass;
  // The matched row's name without its value ("Master Volume" for "Master
  // Volume 100"), and the family of devices or messages it belongs to
  // ("Roland GS (model 42)"); empty when no row matched.
  std::string_view rowName;
  std::string_view family;
};

// Names one message given as its bytes from the F0 through the F7 (an
// escape event from its F7). Any bytes are accepted: a message cut short or
// with bytes to spare gets the name of what it matches, or none.
SysExName NameSysEx(std::string_view message);

// The manufacturer a message's ID names (one byte, or 00 and two more), or
// empty.
std::string_view ManufacturerOf(std::string_view message);

}  // namespace kelvaro
