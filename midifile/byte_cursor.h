// A bounds-checked read position over a byte buffer. Every read states its
// need first: callers check remaining() (or use the checked readers), so no
// read ever leaves [begin, end).
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelvaro {

class ByteCursor {
 public:
  ByteCursor(const std::uint8_t* data, std::size_t position, std::size_t end)
      : data_(data), pos_(position), end_(end) {
    assert(position <= end);
  }

  std::size_t position() const { return pos_; }
  std::size_t end() const { return end_; }
  std::size_t remaining() const { return end_ - pos_; }
  bool atEnd() const { return pos_ == end_; }

  // Unchecked single-byte access: the caller has checked remaining() >= 1.
  std::uint8_t peek() const {
    assert(pos_ < end_);
    return data_[pos_];
  }
  std::uint8_t readU8() {
    assert(pos_ < end_);
    return data_[pos_++];
  }
  void skip(std::size_t n) {
    assert(n <= remaining());
    pos_ += n;
  }

  // Checked big- and little-endian words; false (position unchanged) when the
  // bytes are not there.
  bool readBE16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = static_cast<std::uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return true;
  }
  bool readBE32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = static_cast<std::uint32_t>(data_[pos_]) << 24 |
            static_cast<std::uint32_t>(data_[pos_ + 1]) << 16 |
            static_cast<std::uint32_t>(data_[pos_ + 2]) << 8 | data_[pos_ + 3];
    pos_ += 4;
    return true;
  }
  bool readLE32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = static_cast<std::uint32_t>(data_[pos_ + 3]) << 24 |
            static_cast<std::uint32_t>(data_[pos_ + 2]) << 16 |
            static_cast<std::uint32_t>(data_[pos_ + 1]) << 8 | data_[pos_];
    pos_ += 4;
    return true;
  }
  // True when the next four bytes spell the given chunk or form type.
  bool startsWith(const char (&tag)[5]) const {
    if (remaining() < 4) return false;
    for (int i = 0; i < 4; ++i)
      if (data_[pos_ + i] != static_cast<std::uint8_t>(tag[i])) return false;
    return true;
  }

  enum class VarLen { Ok, Truncated, TooLong };

  // Skips a variable-length number whose value is not needed (a delta time).
  // Where four bytes remain, the number's end is found without branching on
  // each byte: delta times of one and two bytes mix unpredictably.
  VarLen skipVarLen() {
    if (remaining() >= 4) {
      std::uint32_t word;
      std::memcpy(&word, data_ + pos_, 4);
      const std::uint32_t lastBytes = (le32(word) & 0x80808080u) ^ 0x80808080u;
      if (lastBytes == 0) return VarLen::TooLong;
      pos_ += static_cast<std::size_t>(std::countr_zero(lastBytes) / 8 + 1);
      return VarLen::Ok;
    }
    std::uint32_t ignored = 0;
    return readVarLen(ignored);
  }
  // A MIDI variable-length number: 7 bits a byte, high bit set on all but the
  // last, at most 4 bytes (28 bits). Non-canonical forms (leading 0x80) are
  // accepted. On failure the position is unchanged.
  VarLen readVarLen(std::uint32_t& value) {
    // Most numbers in a track (delta times, lengths) fit in one byte.
    if (pos_ < end_ && !(data_[pos_] & 0x80)) {
      value = data_[pos_++];
      return VarLen::Ok;
    }
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      if (pos_ + i >= end_) return VarLen::Truncated;
      const std::uint8_t b = data_[pos_ + i];
      v = v << 7 | (b & 0x7Fu);
      if (!(b & 0x80)) {
        pos_ += i + 1;
        value = v;
        return VarLen::Ok;
      }
    }
    return VarLen::TooLong;
  }

 private:
  // The word as read from little-endian memory.
  static std::uint32_t le32(std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) return word;
    return (word & 0xFF) << 24 | (word & 0xFF00) << 8 | (word >> 8 & 0xFF00) | word >> 24;
  }

  const std::uint8_t* data_;
  std::size_t pos_;
  std::size_t end_;
};

}  // namespace kelvaro
