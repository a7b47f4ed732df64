// A bounds-checked little-endian reader over a byte span. Every read that would
// pass the end throws FormatError naming the offset and what was being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formats/format_error.h"

namespace tavimore::formats {

class ByteReader {
public:
  // `base` is the offset of bytes[0] in the enclosing stream, so errors name
  // offsets of that stream.
  explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t base = 0)
      : bytes_(bytes), base_(base) {}

  std::size_t offset() const { return base_ + pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool at_end() const { return pos_ == bytes_.size(); }

  std::span<const std::uint8_t> take(std::size_t n, const char *what) {
    require(n, what);
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  void skip(std::size_t n, const char *what) { take(n, what); }

  std::uint8_t u8(const char *what) { return take(1, what)[0]; }
  std::uint16_t u16(const char *what) {
    auto b = take(2, what);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t u32(const char *what) {
    auto b = take(4, what);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  std::int16_t i16(const char *what) { return static_cast<std::int16_t>(u16(what)); }
  std::int32_t i32(const char *what) { return static_cast<std::int32_t>(u32(what)); }

  [[noreturn]] void fail(std::size_t at, const std::string &rule) const {
    throw FormatError(at, rule);
  }

private:
  void require(std::size_t n, const char *what) const {
    if (n > remaining())
      fail(offset(), std::string(what) + ": stream ends early (" + std::to_string(n) +
                         " bytes needed, " + std::to_string(remaining()) + " left)");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t base_;
  std::size_t pos_ = 0;
};

} // namespace tavimore::formats
