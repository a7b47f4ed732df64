/*
 * Turns text art into the bytes of an icon image and lists finished images in an icon group.
 * Parsing yields a palette index and an opacity flag per pixel, both top-down; the image writer
 * checks them, then runs the same row packer twice, for the colours and for the mask. The group
 * writer takes its sizes and depths from images already written, so those come first and must
 * outlive the call.
 */
#include "formats/icon_images.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "formats/bitmap_rows.h"
#include "formats/byte_writer.h"
#include "formats/format_error.h"

namespace tavimore::formats {
namespace {

constexpr char kTransparentPixel = '.';
constexpr int kLargestIconSide = 255;

// Accepts either case, so 'B' and 'b' both give 11. The -1 for other characters lies outside the
// digit range, so callers need only test for a negative result.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Each accepted character adds one element to both vectors, which keeps them the same length. With
// a palette of 2, '1' is accepted and '2' throws.
void read_art_pixel(IconArt &art, char c, std::size_t offset, std::size_t palette_size) {
  if (c == kTransparentPixel) {
    art.indices.push_back(0);
    art.opaque.push_back(false);
    return;
  }
  const int index = hex_digit_value(c);
  if (index < 0)
    throw FormatError(offset, "a pixel is a hex digit or '.'");
  if (static_cast<std::size_t>(index) >= palette_size)
    throw FormatError(offset, "palette index " + std::to_string(index) + " beyond the " +
                                  std::to_string(palette_size) + " colours");
  art.indices.push_back(static_cast<std::uint8_t>(index));
  art.opaque.push_back(true);
}

// Both depths divide 8, which the row packer relies on: its bit count then lands exactly on 8 and
// no pixel straddles two bytes.
std::uint16_t bits_per_pixel_for(std::size_t colours) {
  if (colours == 2)
    return 1;
  if (colours == 16)
    return 4;
  throw std::invalid_argument("an icon palette has 2 or 16 colours, not " +
                              std::to_string(colours));
}

// Rows bottom-up, `bits` per pixel packed from the high bit, each row padded.
template <typename PixelValue>
void put_packed_rows(ByteWriter &out, const IconArt &art, int bits, PixelValue value_at) {
  const auto padded = static_cast<std::size_t>(padded_row_bytes(art.width, bits));
  for (int y = art.height - 1; y >= 0; --y) {
    const std::size_t row_start = out.size();
    unsigned acc = 0;
    int filled = 0;
    for (int x = 0; x < art.width; ++x) {
      // Earlier pixels move towards the high bits: at 4 bits, indices 10 and 3 make 0xA3. A value
      // must fit in its bits, or it would spill into the pixel before it.
      acc = acc << bits | value_at(static_cast<std::size_t>(y) * art.width + x);
      filled += bits;
      if (filled == 8) {
        out.u8(static_cast<std::uint8_t>(acc));
        acc = 0;
        filled = 0;
      }
    }
    // A part-filled byte is shifted up so its pixels start at the high bit: three 1-bit pixels 1,
    // 0, 1 leave 5 in the accumulator and are written as 0xA0.
    if (filled > 0)
      out.u8(static_cast<std::uint8_t>(acc << (8 - filled)));
    // The padded length is never less than what was just written, so the subtraction cannot wrap.
    // A 33-pixel mask row writes 5 bytes and gets 3 zeros.
    out.zeros(padded - (out.size() - row_start));
  }
}

void put_bitmap_info_header(ByteWriter &out, const IconImage &image, std::size_t image_bytes) {
  out.u32(kBitmapInfoHeaderSize);
  out.u32(static_cast<std::uint32_t>(image.width));
  out.u32(static_cast<std::uint32_t>(image.height * 2)); // colour pixels and mask
  out.u16(1);                                            // planes
  out.u16(image.bits_per_pixel);
  out.u32(0); // compression: none
  out.u32(static_cast<std::uint32_t>(image_bytes));
  out.u32(0); // pixels per metre, x
  out.u32(0); // pixels per metre, y
  out.u32(0); // colours used: all of the table
  out.u32(0); // colours important: all
}

void put_colour_table(ByteWriter &out, std::span<const PaletteColour> palette) {
  for (const PaletteColour &c : palette) {
    out.u8(c.blue);
    out.u8(c.green);
    out.u8(c.red);
    out.u8(0);
  }
}

// The limit of 255 lets each side fit the single byte it has in a group entry. Matching both
// vector lengths to the pixel count matters because the row packer indexes them without bounds
// checks.
void check_art(const IconArt &art, std::size_t colours) {
  if (art.width < 1 || art.width > kLargestIconSide || art.height < 1 ||
      art.height > kLargestIconSide)
    throw std::invalid_argument("an icon is 1 to 255 pixels a side");
  const std::size_t pixels = static_cast<std::size_t>(art.width) * art.height;
  if (art.indices.size() != pixels || art.opaque.size() != pixels)
    throw std::invalid_argument("icon art holds other than width x height pixels");
  for (const std::uint8_t index : art.indices)
    if (index >= colours)
      throw std::invalid_argument("icon art names a colour beyond its palette");
}

} // namespace

IconArt read_icon_art(std::string_view text, std::size_t palette_size) {
  IconArt art;
  std::size_t row_start = 0;
  while (row_start < text.size()) {
    // A last line without a newline makes find return npos, which min turns into the end of the
    // text. A final newline therefore adds no empty row.
    const std::size_t end = std::min(text.find('\n', row_start), text.size());
    const int width = static_cast<int>(end - row_start);
    if (art.height == 0)
      art.width = width;
    else if (width != art.width)
      throw FormatError(row_start, "every row is as wide as the first (" +
                                       std::to_string(art.width) + " pixels)");
    for (std::size_t at = row_start; at < end; ++at)
      read_art_pixel(art, text[at], at, palette_size);
    ++art.height;
    row_start = end + 1;
  }
  if (art.height == 0 || art.width == 0)
    throw FormatError(0, "art holds at least one row of pixels");
  return art;
}

IconImage write_icon_image(const IconArt &art, std::span<const PaletteColour> palette) {
  // The depth is chosen first, so an unsupported palette size throws before the art is looked at.
  IconImage image{art.width, art.height, palette.size(), bits_per_pixel_for(palette.size()), {}};
  check_art(art, palette.size());
  // For 32 x 32 pixels in 16 colours the rows take 16 bytes, 512 in all, and the mask 4 per row,
  // 128 in all. The header's image size is their sum, 640, without the header or colour table.
  const auto colour_bytes =
      static_cast<std::size_t>(padded_row_bytes(art.width, image.bits_per_pixel) * art.height);
  const auto mask_bytes = static_cast<std::size_t>(padded_row_bytes(art.width, 1) * art.height);

  ByteWriter out;
  put_bitmap_info_header(out, image, colour_bytes + mask_bytes);
  put_colour_table(out, palette);
  put_packed_rows(out, art, image.bits_per_pixel,
                  [&](std::size_t i) { return art.opaque[i] ? art.indices[i] : 0u; });
  put_packed_rows(out, art, 1, [&](std::size_t i) { return art.opaque[i] ? 0u : 1u; });
  image.bytes = out.take();
  return image;
}

std::vector<std::uint8_t> write_icon_group(std::span<const IconGroupMember> members) {
  ByteWriter out;
  out.u16(0); // reserved
  out.u16(kIconGroupKindIcon);
  out.u16(static_cast<std::uint16_t>(members.size()));
  for (const IconGroupMember &m : members) {
    out.u8(static_cast<std::uint8_t>(m.image->width));
    out.u8(static_cast<std::uint8_t>(m.image->height));
    out.u8(static_cast<std::uint8_t>(m.image->colours));
    out.u8(0);  // reserved
    out.u16(1); // planes
    out.u16(m.image->bits_per_pixel);
    out.u32(static_cast<std::uint32_t>(m.image->bytes.size()));
    out.u16(m.id);
  }
  return out.take();
}

} // namespace tavimore::formats
