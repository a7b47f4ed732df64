// A little-endian writer into a growing byte vector, the counterpart of ByteReader:
// fields appended in order, zero padding to a boundary, and fields patched in place
// once a later length or offset is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavimore::formats {

class ByteWriter {
public:
  std::size_t size() const { return bytes_.size(); }
  const std::vector<std::uint8_t> &bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }
  void reserve(std::size_t n) { bytes_.reserve(n); }

  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void append(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }
  void zeros(std::size_t n) { bytes_.resize(bytes_.size() + n, 0); }
  // Zero bytes up to the next multiple of `boundary`.
  void align(std::size_t boundary) { zeros((boundary - size() % boundary) % boundary); }

  void patch_u16(std::size_t at, std::uint16_t v) {
    bytes_.at(at) = static_cast<std::uint8_t>(v);
    bytes_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
  }
  void patch_u32(std::size_t at, std::uint32_t v) {
    patch_u16(at, static_cast<std::uint16_t>(v));
    patch_u16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }

  // A 32-bit size field, patched by close_size once what it covers is written.
  std::size_t open_size() {
    const std::size_t at = size();
    u32(0);
    return at;
  }
  // Patches the size field at `at` with the bytes from it to the end;
  // std::invalid_argument when they do not fit 32 bits.
  void close_size(std::size_t at) {
    const std::size_t covered = size() - at;
    if (covered > std::numeric_limits<std::uint32_t>::max())
      throw std::invalid_argument("a size of " + std::to_string(covered) +
                                  " bytes does not fit 32 bits");
    patch_u32(at, static_cast<std::uint32_t>(covered));
  }

private:
  std::vector<std::uint8_t> bytes_;
};

} // namespace tavimore::formats
