// Naming walks only the rows that can match a message's first two bytes
// (the status and, for F0 messages, the manufacturer ID), in the table's
// order: a Roland message tries Roland's rows alone, so naming every SysEx of
// a large file costs little beside reading it.
#include "sysex/sysex_name.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "sysex/sysex_table.h"

namespace kelvaro {
namespace {

using sysex_table::Pattern;
using sysex_table::SysExChecksum;
using sysex_table::tables;

constexpr std::uint8_t kSysExStatus = 0xF0;
constexpr std::uint8_t kEscapeStatus = 0xF7;
constexpr std::uint8_t kExtendedId = 0x00;

std::uint8_t byteAt(std::string_view message, std::size_t i) {
  return static_cast<std::uint8_t>(message[i]);
}

bool matches(const sysex_table::Tables& t, const Pattern& pattern, std::string_view message) {
  if (pattern.open ? message.size() < pattern.byteCount : message.size() != pattern.byteCount) {
    return false;
  }
  const auto bytes = t.bytes.subspan(pattern.firstByte, pattern.byteCount);
  // The bucket a row is found in already fixes the first two bytes.
  for (std::size_t i = std::min<std::size_t>(2, bytes.size()); i < bytes.size(); ++i) {
    if ((byteAt(message, i) & bytes[i].mask) != bytes[i].value) return false;
  }
  return true;
}

const Pattern* matchingRow(std::string_view message) {
  if (message.empty()) return nullptr;
  const std::uint8_t status = byteAt(message, 0);
  if (status != kSysExStatus && status != kEscapeStatus) return nullptr;
  const std::size_t second = message.size() > 1 ? byteAt(message, 1) : sysex_table::kNoSecondByte;
  const std::size_t bucket = (status == kSysExStatus ? 0 : sysex_table::kBucketsPerStatus) + second;
  const auto& t = tables();
  for (std::uint32_t i = t.bucketStarts[bucket]; i < t.bucketStarts[bucket + 1]; ++i) {
    const Pattern& row = t.patterns[t.bucketRows[i]];
    if (matches(t, row, message)) return &row;
  }
  return nullptr;
}

// The sum of bytes [first, the one before the final F7] in its low 7 bits
// is 0 when the last of them, the checksum, is right.
ChecksumState sumToZero(std::string_view message, std::size_t first) {
  if (message.size() < first + 3 || byteAt(message, message.size() - 1) != 0xF7) {
    return ChecksumState::None;
  }
  unsigned sum = 0;
  for (std::size_t i = first; i + 1 < message.size(); ++i) sum += byteAt(message, i);
  return (sum & 0x7F) == 0 ? ChecksumState::Ok : ChecksumState::Bad;
}

// Roland: F0 41 dev model... command, then address, data and checksum. A
// model ID starting with 00 is two bytes long, or three after 00 00.
ChecksumState rolandChecksum(std::string_view message) {
  std::size_t command = 4;
  if (message.size() > 4 && byteAt(message, 3) == 0) command = byteAt(message, 4) == 0 ? 6 : 5;
  return sumToZero(message, command + 1);
}

// Yamaha bulk dump: F0 43 0n model, then byte count, address, data and
// checksum.
ChecksumState yamahaChecksum(std::string_view message) { return sumToZero(message, 4); }

void appendNumber(std::string& out, int value, bool sign) {
  if (sign && value > 0) out.push_back('+');
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

std::size_t parseIndex(std::string_view& text) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return error == std::errc{} ? index : 0;
}

void appendHexByte(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0x0F]);
}

// {7: 00=off|01=on} or {7 8: 01 00=Hall 1|...}: the choice whose key is the
// bytes in hex; an unlisted value as its number (its bytes in hex for two).
void appendChoice(std::string& out, std::string_view message, std::string_view body) {
  const std::size_t first = parseIndex(body);
  std::string key;
  appendHexByte(key, byteAt(message, first));
  if (!body.empty() && body.front() == ' ') {
    body.remove_prefix(1);
    key.push_back(' ');
    appendHexByte(key, byteAt(message, parseIndex(body)));
  }
  body.remove_prefix(std::min<std::size_t>(2, body.size()));  // ": "
  while (!body.empty()) {
    const std::size_t bar = body.find('|');
    const std::string_view choice = body.substr(0, bar);
    if (choice.size() > key.size() && choice.substr(0, key.size()) == key &&
        choice[key.size()] == '=') {
      out += choice.substr(key.size() + 1);
      return;
    }
    if (bar == std::string_view::npos) break;
    body.remove_prefix(bar + 1);
  }
  if (key.size() > 2) {
    out += key;
  } else {
    appendNumber(out, byteAt(message, first), false);
  }
}

// Display text from byte `first` to the data's end (before the F7 and a
// Roland checksum): printable ASCII as it is, other bytes as '?', at most
// kTextShown characters, trailing spaces dropped.
constexpr std::size_t kTextShown = 64;

void appendText(std::string& out, std::string_view message, std::size_t first, bool checksum) {
  std::size_t end = message.size();
  if (end > 0 && byteAt(message, end - 1) == 0xF7) --end;
  if (checksum && end > first) --end;
  if (first >= end) return;
  std::string_view text = message.substr(first, std::min(end - first, kTextShown));
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  for (const char c : text) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
}

// One {...} of a value template (the generator has checked its form).
void appendPlaceholder(std::string& out, std::string_view message, std::string_view body,
                       bool checksum) {
  if (body.starts_with("text ")) {
    body.remove_prefix(5);
    appendText(out, message, parseIndex(body), checksum);
  } else if (body.starts_with("part ")) {
    // A GS part block's low nibble: 0 is the drum part on channel 10, 1-9
    // channels 1-9, A-F channels 11-16.
    body.remove_prefix(5);
    const int block = byteAt(message, parseIndex(body)) & 0x0F;
    out += "channel ";
    appendNumber(out, block == 0 ? 10 : block < 10 ? block : block + 1, false);
  } else if (body.starts_with("map ")) {
    body.remove_prefix(4);
    appendNumber(out, (byteAt(message, parseIndex(body)) >> 4) + 1, false);
  } else if (body.find(':') != std::string_view::npos) {
    appendChoice(out, message, body);
  } else {
    int value = byteAt(message, parseIndex(body));
    if (body.starts_with("&F")) {
      value &= 0x0F;
      body.remove_prefix(2);
    }
    int offset = 0;
    const bool negative = body.starts_with("-");
    if (!body.empty()) {
      body.remove_prefix(1);
      offset = static_cast<int>(parseIndex(body));
    }
    appendNumber(out, negative ? value - offset : value + offset, negative);
  }
}

void appendValue(std::string& out, std::string_view message, std::string_view value,
                 bool checksum) {
  while (!value.empty()) {
    const std::size_t open = value.find('{');
    out += value.substr(0, open);
    if (open == std::string_view::npos) return;
    const std::size_t close = value.find('}', open);
    appendPlaceholder(out, message, value.substr(open + 1, close - open - 1), checksum);
    value.remove_prefix(close + 1);
  }
}

}  // namespace

std::string_view ManufacturerOf(std::string_view message) {
  if (message.size() < 2 || byteAt(message, 0) != kSysExStatus) return {};
  const std::uint8_t id = byteAt(message, 1);
  if (id >= 0x80) return {};
  if (id != kExtendedId) return tables().oneByteIds[id];
  if (message.size() < 4) return {};
  const std::uint16_t key =
      static_cast<std::uint16_t>((byteAt(message, 2) << 7) | byteAt(message, 3));
  const auto ids = tables().threeByteIds;
  const auto it =
      std::lower_bound(ids.begin(), ids.end(), key,
                       [](const auto& entry, std::uint16_t k) { return entry.key < k; });
  return it != ids.end() && it->key == key ? it->name : std::string_view{};
}

SysExName NameSysEx(std::string_view message) {
  SysExName result;
  result.manufacturer = ManufacturerOf(message);
  const Pattern* row = matchingRow(message);
  if (row == nullptr) {
    if (!result.manufacturer.empty()) {
      result.name = result.manufacturer;
      result.source = NameSource::Manufacturer;
    }
    return result;
  }
  result.source = NameSource::Pattern;
  result.gmClass = row->gmClass;
  result.rowName = row->name;
  result.family = row->family;
  result.name.reserve(row->name.size() + row->value.size() + 8);
  result.name = row->name;
  appendValue(result.name, message, row->value, row->checksum == SysExChecksum::Roland);
  switch (row->checksum) {
    case SysExChecksum::Roland:
      result.checksum = rolandChecksum(message);
      break;
    case SysExChecksum::Yamaha:
      result.checksum = yamahaChecksum(message);
      break;
    case SysExChecksum::None:
      break;
  }
  return result;
}

}  // namespace kelvaro
