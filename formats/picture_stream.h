// The picture stream of a picture property: an 8-byte stream header (magic, size)
// and a BMP file image of 24-bit, uncompressed, bottom-up rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "formats/format_error.h"

namespace tavimore::formats {

inline constexpr std::uint32_t kPictureStreamMagic = 0x746C;
inline constexpr std::size_t kPictureStreamHeaderSize = 8;

struct Rgb {
  std::uint8_t red, green, blue;
  bool operator==(const Rgb &) const = default;
};

// A decoded picture, rows top-down, each pixel 0x00RRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Rgb at(int x, int y) const {
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p)};
  }
};

// Reads the bytes a picture value's length counts. `base` is the offset of
// stream[0] in the enclosing window description, used in error offsets.
// Throws FormatError naming the offset and the rule broken.
Picture read_picture_stream(std::span<const std::uint8_t> stream, std::size_t base = 0);

// The picture stream for a whole BMP file image: stream header, then the image.
std::vector<std::uint8_t> write_picture_stream(std::span<const std::uint8_t> bmp_file);

} // namespace tavimore::formats
