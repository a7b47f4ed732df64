// The stored rows of a bitmap: pixels packed from the high bit, each row padded
// to a multiple of 32 bits.
#pragma once

#include <cstdint>

namespace tavimore::formats {

// The bytes one stored row of `width` pixels of `bits_per_pixel` bits takes.
constexpr std::uint64_t padded_row_bytes(std::uint64_t width, std::uint64_t bits_per_pixel) {
  constexpr std::uint64_t alignment = 4;
  const std::uint64_t bytes = (width * bits_per_pixel + 7) / 8;
  return (bytes + alignment - 1) / alignment * alignment;
}

} // namespace tavimore::formats
