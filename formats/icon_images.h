// Icon images as the executable's resources hold them: a BITMAPINFOHEADER, the
// colour table, the colour pixels and the AND mask, both bottom-up with rows
// padded to 32 bits, biHeight counting both; and the icon group that lists them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tavimore::formats {

struct PaletteColour {
  std::uint8_t red, green, blue;
};

inline constexpr std::array<PaletteColour, 2> kTwoColourPalette = {{{0, 0, 0}, {255, 255, 255}}};

// Entry 7 is the darker grey, entry 8 the lighter one.
inline constexpr std::array<PaletteColour, 16> kSixteenColourPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {128, 128, 128},
    {192, 192, 192},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::size_t kIconGroupHeadSize = 6;
inline constexpr std::size_t kIconGroupEntrySize = 14;
inline constexpr std::uint16_t kIconGroupKindIcon = 1;

// A picture as drawn: rows top-down, a palette index per pixel, and whether the
// picture covers the pixel (AND mask 0) or lets the background through (1).
struct IconArt {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;
  std::vector<bool> opaque;
};

// Reads art text: one line per row, one character per pixel, a hex digit naming a
// palette index or '.' for a transparent pixel. Throws FormatError with the offset
// of the character that breaks a rule.
IconArt read_icon_art(std::string_view text, std::size_t palette_size);

struct IconImage {
  int width = 0;
  int height = 0;
  std::size_t colours = 0;
  std::uint16_t bits_per_pixel = 0;
  std::vector<std::uint8_t> bytes;
};

// Transparent pixels get colour 0, so the mask alone decides them. Throws
// std::invalid_argument for a palette of other than 2 or 16 colours, a size beyond
// 1..255 or art whose indices leave the palette.
IconImage write_icon_image(const IconArt &art, std::span<const PaletteColour> palette);

struct IconGroupMember {
  std::uint16_t id;
  const IconImage *image;
};

// The head (0, kIconGroupKindIcon, count) and one entry per member, in order.
std::vector<std::uint8_t> write_icon_group(std::span<const IconGroupMember> members);

} // namespace tavimore::formats
