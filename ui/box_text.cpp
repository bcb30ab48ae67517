#include "ui/box_text.h"

#include <algorithm>
#include <cstring>

#include "text/display_text.h"
#include "text/text_decoder.h"

namespace kelvaro {

void BoxText::clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  lineStarts_.assign(1, 0);
  lineStarts_.shrink_to_fit();
  pieces_.assign(1, Piece{0, Kind::FileBytes});
  longest_.clear();
}

void BoxText::append(std::string_view bytes, Kind kind) {
  if (bytes.empty()) return;
  const std::size_t start = bytes_.size();
  if (pieces_.back().kind != kind) {
    if (pieces_.back().start == start) {
      pieces_.back().kind = kind;
    } else {
      pieces_.push_back(Piece{start, kind});
    }
  }
  bytes_.append(bytes);
  // A CR at the end of the last piece and an LF at the start of this one
  // end a line too.
  std::size_t from = start > 0 ? start - 1 : 0;
  const char* data = bytes_.data();
  const std::size_t end = bytes_.size();
  while (from < end) {
    const void* found = std::memchr(data + from, '\n', end - from);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (at > lineStarts_.back() && data[at - 1] == '\r') {
      lineEnded(at - 1 - lineStarts_.back());
      lineStarts_.push_back(at + 1);
    }
    from = at + 1;
  }
}

// The line that ends is the last one, of length bytes.
void BoxText::lineEnded(std::size_t length) {
  // Lines of equal length leave the list as it is: a report's million
  // lines of one length cost nothing here.
  if (longest_.size() == kLongestKept && length <= lineBytes(longest_.back()).size()) return;
  const std::size_t line = lineStarts_.size() - 1;
  const auto place = std::find_if(longest_.begin(), longest_.end(), [&](std::size_t other) {
    return lineBytes(other).size() < length;
  });
  longest_.insert(place, line);
  if (longest_.size() > kLongestKept) longest_.pop_back();
}

std::string_view BoxText::lineBytes(std::size_t line) const {
  const std::size_t start = lineStarts_[line];
  if (line + 1 < lineStarts_.size()) {
    return std::string_view(bytes_).substr(start, lineStarts_[line + 1] - 2 - start);
  }
  std::string_view last = std::string_view(bytes_).substr(start);
  // The last line's CR may begin a CR LF still to come.
  if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
  return last;
}

void BoxText::appendLine(std::string& out, std::size_t line, const TextDecoder& decoder) const {
  const std::string_view text = lineBytes(line);
  const std::size_t start = static_cast<std::size_t>(text.data() - bytes_.data());
  const std::size_t end = start + text.size();
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), start,
                                [](std::size_t at, const Piece& p) { return at < p.start; });
  --piece;
  std::size_t at = start;
  while (at < end) {
    const auto next = piece + 1;
    const std::size_t pieceEnd = next == pieces_.end() ? end : std::min(end, next->start);
    const std::string_view stretch = std::string_view(bytes_).substr(at, pieceEnd - at);
    if (piece->kind == Kind::Decoded) {
      out.append(stretch);
    } else {
      AppendDisplayBytes(out, stretch, decoder);
    }
    at = pieceEnd;
    piece = next;
  }
}

std::size_t BoxText::memoryBytes() const {
  return bytes_.capacity() + lineStarts_.capacity() * sizeof(std::size_t) +
         pieces_.capacity() * sizeof(Piece) + longest_.capacity() * sizeof(std::size_t);
}

}  // namespace kelvaro
