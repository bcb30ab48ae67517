// Which lines of a report show a SysEx message, and where in the file each
// message lies, so that a window can name the message under the pointer
// long after the scan: a record of twelve bytes a line, the message's bytes
// read back from the file only when they are wanted. A report of a million
// messages keeps 12 MB here rather than the messages themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "midifile/file_state.h"

namespace kelvaro {

class SysExLines {
 public:
  // Forgets every line: the lines to come report file, which the scan has
  // just read whole (its state is taken now, to tell later whether it was
  // changed since).
  void start(const std::filesystem::path& file);
  // line shows the message whose data (after the F0) is data. Lines come in
  // increasing order. Data that lie in fileBytes (the file as the scan read
  // it) are kept as their place; other data (a message the scan replaced,
  // shown again after a MIDI port event) are kept as they are.
  void add(std::size_t line, std::string_view data, std::string_view fileBytes);

  std::size_t size() const { return entries_.size(); }
  bool reports(std::size_t line) const { return find(line) != nullptr; }

  // The message line shows, from its F0 through its last byte (its F7 when
  // it has one), or why it cannot be read back: the file was changed or
  // removed since the scan. Nothing for a line that shows no message.
  struct Message {
    std::string bytes;  // F0 and the data
    std::string error;  // UTF-8, naming the file; empty when bytes hold the message
  };
  std::optional<Message> messageOn(std::size_t line) const;

  // Bytes held, for the memory a report costs.
  std::size_t memoryBytes() const;

 private:
  // Offsets and lengths fit in 32 bits: the component refuses files of
  // 4 GiB and more. A line past 32 bits (a report of 4 billion lines) is not
  // kept.
  struct Entry {
    std::uint32_t line;
    std::uint32_t offset;  // of the data in the file; kKept: in kept_
    std::uint32_t length;  // of the data; with kKept, the index in kept_
  };
  static constexpr std::uint32_t kKept = UINT32_MAX;

  const Entry* find(std::size_t line) const;

  // In line order, kept in blocks: growing never copies the records made
  // so far, which for a million lines would hold up the scan at once.
  std::deque<Entry> entries_;
  std::vector<std::string> kept_;  // data that are not the file's
  std::filesystem::path file_;
  std::optional<FileState> state_;
};

}  // namespace kelvaro
