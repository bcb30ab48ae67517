// The tables the naming reads, generated at build time from
// sysex_patterns.tsv and manufacturer_ids.tsv (generate_tables.py). Internal
// to this library.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvaro::sysex_table {

// Which checksum a row's messages carry.
enum class SysExChecksum : std::uint8_t { None, Roland, Yamaha };

// One fixed byte of a pattern: a message byte b matches when
// (b & mask) == value. A wildcard has mask 0, a nibble pattern 0xF0 or 0x0F.
struct PatternByte {
  std::uint8_t value;
  std::uint8_t mask;
};

struct Pattern {
  std::uint32_t firstByte;  // into Tables::bytes
  std::uint16_t byteCount;
  bool open;               // the message may go on after the fixed bytes
  std::string_view name;   // the row's name
  std::string_view value;  // the template of its value, appended to the name
  SysExChecksum checksum;
  std::string_view gmClass;
  std::string_view family;  // "Roland GS (model 42)", "Universal Non-RT / General MIDI"
};

// A three-byte manufacturer ID 00 hh ll as (hh << 7) | ll.
struct ThreeByteId {
  std::uint16_t key;
  std::string_view name;
};

// The rows that can match a message start at bucketStarts[k] in bucketRows,
// k = (F0 ? 0 : 1) * 257 + (second byte, or 256 when there is none), in
// the table's order.
inline constexpr std::size_t kBucketsPerStatus = 257;
inline constexpr std::size_t kNoSecondByte = 256;

struct Tables {
  std::span<const PatternByte> bytes;
  std::span<const Pattern> patterns;
  std::span<const std::uint16_t> bucketRows;
  std::span<const std::uint32_t> bucketStarts;
  std::span<const std::string_view, 128> oneByteIds;  // empty where unassigned
  std::span<const ThreeByteId> threeByteIds;          // sorted by key
};

const Tables& tables();

}  // namespace kelvaro::sysex_table
