// SysEx messages named from the table: each case a message built here byte
// by byte, with the name, manufacturer and checksum state expected.
#include "sysex/sysex_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace kelvaro {
namespace {

std::string message(std::initializer_list<int> bytes) {
  std::string out;
  for (const int b : bytes) out.push_back(static_cast<char>(b));
  return out;
}

// F0 41 10 42 12, the address and data, their Roland checksum, F7: what a
// GS module accepts. `delta` spoils the checksum by that much.
std::string gsDataSet(std::initializer_list<int> addressAndData, int delta = 0) {
  std::string out = message({0xF0, 0x41, 0x10, 0x42, 0x12});
  int sum = 0;
  for (const int b : addressAndData) {
    out.push_back(static_cast<char>(b));
    sum += b;
  }
  out.push_back(static_cast<char>(((128 - sum % 128) % 128 + delta) & 0x7F));
  out.push_back(static_cast<char>(0xF7));
  return out;
}

// An XG bulk dump: byte count, address, data, Yamaha checksum.
std::string xgBulkDump(std::initializer_list<int> countAddressData, int delta = 0) {
  std::string out = message({0xF0, 0x43, 0x00, 0x4C});
  int sum = 0;
  for (const int b : countAddressData) {
    out.push_back(static_cast<char>(b));
    sum += b;
  }
  out.push_back(static_cast<char>(((128 - sum % 128) % 128 + delta) & 0x7F));
  out.push_back(static_cast<char>(0xF7));
  return out;
}

constexpr std::string_view kRoland = "Roland Corporation";
constexpr std::string_view kYamaha = "Yamaha Corporation";
constexpr std::string_view kUniversalNonRealTime =
    "Universal Non-Real Time (MMA/AMEI standard messages)";
constexpr std::string_view kUniversalRealTime = "Universal Real Time (MMA/AMEI standard messages)";

struct NameCase {
  const char* what;
  std::string bytes;
  std::string_view name;
  std::string_view manufacturer;
  ChecksumState checksum;
  NameSource source = NameSource::Pattern;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.what; }

class SysExNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SysExNames, NameManufacturerAndChecksum) {
  const NameCase& c = GetParam();
  const SysExName named = NameSysEx(c.bytes);
  EXPECT_EQ(named.name, c.name);
  EXPECT_EQ(named.manufacturer, c.manufacturer);
  EXPECT_EQ(named.checksum, c.checksum);
  EXPECT_EQ(named.source, c.source);
}

const ChecksumState kNone = ChecksumState::None;
const ChecksumState kOk = ChecksumState::Ok;
const ChecksumState kBad = ChecksumState::Bad;

INSTANTIATE_TEST_SUITE_P(
    Universal, SysExNames,
    ::testing::Values(
        NameCase{"GM On", message({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
                 "GM System On (General MIDI Level 1 On)", kUniversalNonRealTime, kNone},
        NameCase{"GM On to device 00", message({0xF0, 0x7E, 0x00, 0x09, 0x01, 0xF7}),
                 "GM System On (General MIDI Level 1 On)", kUniversalNonRealTime, kNone},
        NameCase{"GM Off", message({0xF0, 0x7E, 0x7F, 0x09, 0x02, 0xF7}), "GM System Off",
                 kUniversalNonRealTime, kNone},
        NameCase{"GM2 On", message({0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7}),
                 "GM2 System On (General MIDI Level 2 On)", kUniversalNonRealTime, kNone},
        NameCase{"GM On with a stray byte is not GM On",
                 message({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0xF7}),
                 "Universal Non-Real Time message (other sub-ID)", kUniversalNonRealTime, kNone},
        NameCase{"master volume, its MSB as the value",
                 message({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x64, 0xF7}), "Master Volume 100",
                 kUniversalRealTime, kNone},
        NameCase{"master coarse tuning, signed",
                 message({0xF0, 0x7F, 0x7F, 0x04, 0x04, 0x00, 0x3E, 0xF7}),
                 "Master Coarse Tuning -2 semitones", kUniversalRealTime, kNone},
        NameCase{
            "GM2 reverb type",
            message({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x04, 0xF7}),
            "GM2 Global Parameter: Reverb Type: Large Hall", kUniversalRealTime, kNone}));

INSTANTIATE_TEST_SUITE_P(
    RolandGs, SysExNames,
    ::testing::Values(
        NameCase{"GS reset",
                 message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}),
                 "GS Reset", kRoland, kOk},
        NameCase{"GS reset to all devices",
                 gsDataSet({0x40, 0x00, 0x7F, 0x00}).replace(2, 1, "\x7F"), "GS Reset", kRoland,
                 kOk},
        NameCase{"GS reset with a bad checksum", gsDataSet({0x40, 0x00, 0x7F, 0x00}, 1), "GS Reset",
                 kRoland, kBad},
        NameCase{"GS reset with a byte too many",
                 message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0x00, 0xF7}),
                 "GS Reset (malformed: extra bytes after checksum)", kRoland, kOk},
        NameCase{"SC-88 mode set, Mode-1", gsDataSet({0x00, 0x00, 0x7F, 0x00}),
                 "SC-88 System Mode Set: Mode-1, double module (32 parts), resets like GS Reset",
                 kRoland, kOk},
        NameCase{"SC-88 mode set, Mode-2", gsDataSet({0x00, 0x00, 0x7F, 0x01}),
                 "SC-88 System Mode Set: Mode-2, single module (16 parts), resets like GS Reset",
                 kRoland, kOk},
        NameCase{"GS master volume", gsDataSet({0x40, 0x00, 0x04, 0x64}), "GS Master Volume 100",
                 kRoland, kOk},
        NameCase{"GS master volume with a bad checksum", gsDataSet({0x40, 0x00, 0x04, 0x64}, 5),
                 "GS Master Volume 100", kRoland, kBad},
        NameCase{"GS reverb macro", gsDataSet({0x40, 0x01, 0x30, 0x04}), "GS Reverb Macro: Hall 2",
                 kRoland, kOk},
        NameCase{"GS reverb macro past the listed values", gsDataSet({0x40, 0x01, 0x30, 0x09}),
                 "GS Reverb Macro: 9", kRoland, kOk},
        NameCase{"Use for Rhythm Part: block A is channel 11", gsDataSet({0x40, 0x1A, 0x15, 0x01}),
                 "GS Use for Rhythm Part: channel 11 = drums", kRoland, kOk},
        NameCase{"Use for Rhythm Part: block 0 is channel 10", gsDataSet({0x40, 0x10, 0x15, 0x00}),
                 "GS Use for Rhythm Part: channel 10 = normal (melodic)", kRoland, kOk},
        NameCase{"Use for Rhythm Part: block 2 is channel 2, map 2",
                 gsDataSet({0x40, 0x12, 0x15, 0x02}),
                 "GS Use for Rhythm Part: channel 2 = drums (map 2)", kRoland, kOk},
        NameCase{"GS part tone number", gsDataSet({0x40, 0x11, 0x00, 0x08, 0x19}),
                 "GS Part Tone Number (bank MSB + program): channel 1, bank 8, program 26", kRoland,
                 kOk},
        NameCase{"GS part bank MSB alone", gsDataSet({0x40, 0x13, 0x00, 0x10}),
                 "GS Part Tone Number, bank MSB alone: channel 3, bank 16", kRoland, kOk},
        NameCase{"GS part program alone", gsDataSet({0x40, 0x13, 0x01, 0x00}),
                 "GS Part Tone Number, program alone: channel 3, program 1", kRoland, kOk},
        NameCase{"GS part level", gsDataSet({0x40, 0x1F, 0x19, 0x50}),
                 "GS Part Level (volume): channel 16 = 80", kRoland, kOk},
        // SC-88 double module: which port a part listens to, set part by
        // part at the start of many GS songs.
        NameCase{"SC-88 part of port A listening to port A", gsDataSet({0x00, 0x01, 0x06, 0x00}),
                 "SC-88 Channel Msg Rx Port, a part of port A: channel 6 = port A", kRoland, kOk},
        NameCase{"SC-88 part of port B listening to port A", gsDataSet({0x00, 0x01, 0x10, 0x00}),
                 "SC-88 Channel Msg Rx Port, a part of port B: channel 10 = port A", kRoland, kOk},
        NameCase{"GS part ignoring the soft pedal", gsDataSet({0x40, 0x13, 0x12, 0x00}),
                 "GS Part Rx. Soft: channel 3 = off", kRoland, kOk},
        NameCase{"GS drum setup level", gsDataSet({0x41, 0x02, 0x24, 0x64}),
                 "GS Drum Setup: Level: map 1, key 36 = 100", kRoland, kOk},
        NameCase{"GS drum setup on map 2", gsDataSet({0x41, 0x18, 0x2A, 0x00}),
                 "GS Drum Setup: Rx. Note On: map 2, key 42 = off", kRoland, kOk},
        NameCase{
            "a data request stored in a file",
            message({0xF0, 0x41, 0x10, 0x42, 0x11, 0x40, 0x00, 0x7F, 0x00, 0x00, 0x01, 0x40, 0xF7}),
            "GS Data Request (RQ1), a request that does not belong in a file", kRoland, kOk},
        NameCase{"MT-32 reset",
                 message({0xF0, 0x41, 0x10, 0x16, 0x12, 0x7F, 0x00, 0x00, 0x01, 0x00, 0xF7}),
                 "MT-32 All Parameters Reset", kRoland, kOk},
        // Device IDs 00-0F address an MT-32 part by its MIDI channel (a
        // game's music turning reverb on part by part); the unit's own ID
        // 10 does not.
        NameCase{"MT-32 part addressed by its channel",
                 message({0xF0, 0x41, 0x01, 0x16, 0x12, 0x00, 0x00, 0x06, 0x01, 0x79, 0xF7}),
                 "MT-32 Part Patch Temp Area, addressed by the part's channel: channel 2", kRoland,
                 kOk},
        NameCase{"MT-32 address 00 with the unit's own ID",
                 message({0xF0, 0x41, 0x10, 0x16, 0x12, 0x00, 0x00, 0x06, 0x01, 0x79, 0xF7}),
                 "MT-32 / LA Data Set (other)", kRoland, kOk},
        NameCase{"Roland, three-byte model ID: the checksum after the command byte",
                 message({0xF0, 0x41, 0x10, 0x00, 0x00, 0x0B, 0x12, 0x01, 0x02, 0x7D, 0xF7}),
                 "Roland Data Set (DT1), 3-byte model ID", kRoland, kOk},
        NameCase{"Roland message cut before its checksum",
                 message({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40}),
                 "GS patch parameter (other address)", kRoland, kNone}));

// Text shown on a module's display, from the bytes: the checksum and F7
// are not part of it, and bytes that are not printable ASCII show as '?'.
INSTANTIATE_TEST_SUITE_P(
    DisplayText, SysExNames,
    ::testing::Values(NameCase{"Sound Canvas display text",
                               gsDataSet({0x10, 0x00, 0x00, 'H', 'i', ' ', 'k', 'a', 'r', 'a', 'o',
                                          'k', 'e', ' ', ' '})
                                   .replace(3, 1, "\x45"),
                               "Sound Canvas display: text (up to 32 characters): \"Hi karaoke\"",
                               kRoland, kOk},
                      NameCase{"GS patch name with a byte that is not ASCII",
                               gsDataSet({0x40, 0x01, 0x00, 'P', 0x7F, 'p'}),
                               "GS Patch Name (16 ASCII characters): \"P?p\"", kRoland, kOk},
                      NameCase{"XG display letters, no checksum",
                               message({0xF0, 0x43, 0x10, 0x4C, 0x06, 0x00, 0x00, 'X', 'G', 0xF7}),
                               "XG Display Letter (text): \"XG\"", kYamaha, kNone},
                      NameCase{"display text with no text",
                               message({0xF0, 0x43, 0x10, 0x4C, 0x06, 0x00, 0xF7}),
                               "XG Display Letter (text): \"\"", kYamaha, kNone}));

INSTANTIATE_TEST_SUITE_P(
    YamahaXg, SysExNames,
    ::testing::Values(
        NameCase{"XG System On", message({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}),
                 "XG System On", kYamaha, kNone},
        NameCase{"XG System On, device 3",
                 message({0xF0, 0x43, 0x13, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}), "XG System On",
                 kYamaha, kNone},
        NameCase{"XG reverb type",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x01, 0xF7}),
                 "XG Reverb Type: Hall 2", kYamaha, kNone},
        NameCase{"XG reverb type not listed",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x12, 0x00, 0xF7}),
                 "XG Reverb Type: 12 00", kYamaha, kNone},
        NameCase{"XG chorus type",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x20, 0x43, 0x08, 0xF7}),
                 "XG Chorus Type: Flanger 3", kYamaha, kNone},
        NameCase{"XG part mode: part 10 made drums",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x09, 0x07, 0x01, 0xF7}),
                 "XG Part Mode (normal / drum): part 10 = drums", kYamaha, kNone},
        NameCase{"XG part bank MSB",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x01, 0x7F, 0xF7}),
                 "XG Part Bank Select MSB: part 1 = drum kit", kYamaha, kNone},
        // Tone edits XG songs send part by part, read as offsets from 64.
        NameCase{"XG part filter cutoff",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x18, 0x42, 0xF7}),
                 "XG Part Filter Cutoff Frequency: part 1 +2", kYamaha, kNone},
        NameCase{"XG part vibrato rate",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x05, 0x15, 0x3D, 0xF7}),
                 "XG Part Vibrato Rate: part 6 -3", kYamaha, kNone},
        NameCase{"XG part EG release",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x0F, 0x1C, 0x40, 0xF7}),
                 "XG Part EG Release Time: part 16 0", kYamaha, kNone},
        NameCase{"XG part pitch EG",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x0E, 0x69, 0x44, 0xF7}),
                 "XG Part Pitch EG Initial Level: part 15 +4", kYamaha, kNone},
        NameCase{"XG part portamento",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x02, 0x67, 0x01, 0xF7}),
                 "XG Part Portamento Switch: part 3 = on", kYamaha, kNone},
        NameCase{"XG part EQ", message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x0D, 0x72, 0x46, 0xF7}),
                 "XG Part EQ Bass Gain: part 14 +6 dB", kYamaha, kNone},
        NameCase{"XG part parameter still without a row",
                 message({0xF0, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x2A, 0x40, 0xF7}),
                 "XG Multi Part parameter (other)", kYamaha, kNone},
        NameCase{"XG drum setup 2", message({0xF0, 0x43, 0x10, 0x4C, 0x31, 0x24, 0x02, 0x40, 0xF7}),
                 "XG Drum Setup: Level: setup 2, key 36 = 64", kYamaha, kNone},
        NameCase{"XG bulk dump", xgBulkDump({0x00, 0x01, 0x00, 0x00, 0x7E, 0x00}), "XG Bulk Dump",
                 kYamaha, kOk},
        NameCase{"XG bulk dump with a bad checksum",
                 xgBulkDump({0x00, 0x01, 0x00, 0x00, 0x7E, 0x00}, 1), "XG Bulk Dump", kYamaha,
                 kBad}));

INSTANTIATE_TEST_SUITE_P(
    ManufacturersAndOddForms, SysExNames,
    ::testing::Values(
        NameCase{"a three-byte ID with a row of its own",
                 message({0xF0, 0x00, 0x20, 0x24, 0x00, 0x41, 0xF7}),
                 "Midisoft (Italy) karaoke lyric / control", "Midisoft sas di M.Cima & C", kNone},
        NameCase{"a three-byte ID named by its manufacturer",
                 message({0xF0, 0x00, 0x21, 0x1D, 0x01, 0x02, 0xF7}), "Ableton", "Ableton", kNone,
                 NameSource::Manufacturer},
        NameCase{"a one-byte ID named by its manufacturer", message({0xF0, 0x47, 0x00, 0x01, 0xF7}),
                 "Akai Electric Co. Ltd.", "Akai Electric Co. Ltd.", kNone,
                 NameSource::Manufacturer},
        NameCase{"an unknown one-byte ID", message({0xF0, 0x45, 0x01, 0x02, 0xF7}), "", "", kNone,
                 NameSource::None},
        NameCase{"an unknown three-byte ID", message({0xF0, 0x00, 0x7F, 0x7F, 0x01, 0xF7}), "", "",
                 kNone, NameSource::None},
        NameCase{"a three-byte ID cut short", message({0xF0, 0x00, 0x21}), "", "", kNone,
                 NameSource::None},
        NameCase{"F0 F7", message({0xF0, 0xF7}), "Empty SysEx (F0 F7, no data)", "", kNone},
        NameCase{"F0 alone", message({0xF0}), "Empty SysEx (F0 with no data and no F7)", "", kNone},
        NameCase{"a port select escape", message({0xF7, 0xF5, 0x02}),
                 "Port select (F5 pp, 1-based; escape event, Falcosoft extension)", "", kNone},
        NameCase{"a status that is not a SysEx", message({0x90, 0x3C, 0x40}), "", "", kNone,
                 NameSource::None},
        NameCase{"nothing at all", std::string(), "", "", kNone, NameSource::None}));

// Every row whose value reads a byte still names messages cut anywhere, and
// any byte string at all names without reading past its end (the sanitizer
// builds catch a read past it).
TEST(SysExNameLimits, EveryPrefixOfLongMessagesIsNamedSafely) {
  const std::string longMessages[] = {
      gsDataSet({0x40, 0x1A, 0x15, 0x01}),
      gsDataSet({0x41, 0x02, 0x24, 0x64}),
      message({0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0x01, 0xF7}),
      message({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x04, 0xF7}),
      message({0xF0, 0x00, 0x20, 0x24, 0x00, 0x41, 0xF7}),
  };
  for (const std::string& whole : longMessages) {
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const SysExName named = NameSysEx(std::string_view(whole).substr(0, n));
      EXPECT_EQ(named.name.empty(), named.source == NameSource::None) << n;
    }
  }
}

TEST(SysExNameLimits, ClassOfTheMatchedRowForTheChecksThatFollow) {
  EXPECT_EQ(NameSysEx(message({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})).gmClass, "reset-gm");
  EXPECT_EQ(NameSysEx(gsDataSet({0x40, 0x1A, 0x15, 0x01})).gmClass, "drum-channel");
  EXPECT_EQ(NameSysEx(message({0xF0, 0x47, 0x00, 0xF7})).gmClass, "");
}

}  // namespace
}  // namespace kelvaro
