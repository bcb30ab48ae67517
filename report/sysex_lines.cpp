#include "report/sysex_lines.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "midifile/path_utf8.h"

namespace kelvaro {

void SysExLines::start(const std::filesystem::path& file) {
  entries_.clear();
  kept_.clear();
  file_ = file;
  state_ = StateOfFile(file);
}

void SysExLines::add(std::size_t line, std::string_view data, std::string_view fileBytes) {
  if (line > std::numeric_limits<std::uint32_t>::max() - 1) return;
  if (!entries_.empty() && line <= entries_.back().line) return;
  // Compared as addresses: the scan's view of an unchanged message points
  // into the bytes it read; an edited one points elsewhere.
  const auto begin = reinterpret_cast<std::uintptr_t>(fileBytes.data());
  const auto at = reinterpret_cast<std::uintptr_t>(data.data());
  const bool inFile = !fileBytes.empty() && at >= begin && at - begin <= fileBytes.size() &&
                      data.size() <= fileBytes.size() - (at - begin) &&
                      fileBytes.size() <= std::numeric_limits<std::uint32_t>::max();
  if (inFile) {
    entries_.push_back({static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(at - begin),
                        static_cast<std::uint32_t>(data.size())});
  } else {
    entries_.push_back(
        {static_cast<std::uint32_t>(line), kKept, static_cast<std::uint32_t>(kept_.size())});
    kept_.emplace_back(data);
  }
}

const SysExLines::Entry* SysExLines::find(std::size_t line) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), line,
                                   [](const Entry& e, std::size_t l) { return e.line < l; });
  return it != entries_.end() && it->line == line ? &*it : nullptr;
}

std::optional<SysExLines::Message> SysExLines::messageOn(std::size_t line) const {
  const Entry* entry = find(line);
  if (entry == nullptr) return std::nullopt;
  Message message;
  message.bytes.push_back('\xF0');
  if (entry->offset == kKept) {
    message.bytes += kept_[entry->length];
    return message;
  }
  // The file read again is the file the scan read only when the system
  // still gives it the same identity, size and time stamp.
  auto unchanged = [this] {
    const std::optional<FileState> now = StateOfFile(file_);
    return state_ && now && now->sameContentAs(*state_);
  };
  const std::string name = PathUtf8(file_);
  if (!unchanged()) {
    message.error = name +
                    ": changed since its report was made; open it again to name its "
                    "SysEx messages";
    return message;
  }
  std::ifstream in(file_, std::ios::binary);
  in.seekg(entry->offset);
  message.bytes.resize(1 + std::size_t{entry->length});
  in.read(message.bytes.data() + 1, entry->length);
  if (!in || !unchanged()) {
    message.bytes.resize(1);
    message.error = name + ": cannot be read again to name this SysEx message";
  }
  return message;
}

std::size_t SysExLines::memoryBytes() const {
  // The deque's blocks and its map of them, about a pointer a block.
  constexpr std::size_t kBlockBytes = 512;
  const std::size_t blocks = (entries_.size() * sizeof(Entry) + kBlockBytes - 1) / kBlockBytes;
  std::size_t bytes =
      blocks * (kBlockBytes + sizeof(void*)) + kept_.capacity() * sizeof(std::string);
  for (const std::string& data : kept_) bytes += data.capacity();
  return bytes;
}

}  // namespace kelvaro
