/*
 * Checks and decodes a picture stream holding a 24-bit bitmap, and wraps a bitmap file in such a
 * stream. One reader moves forward through the stream header, the two bitmap headers, any gap and
 * the rows. The stated sizes are tied to the span's length and the rows must end within them, so
 * decoding can use plain pointers. The writer adds its header and does not inspect the bitmap.
 */
#include "formats/picture_stream.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "formats/bitmap_rows.h"
#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace tavimore::formats {
namespace {

// Read as a little-endian number, the first byte 'B' (0x42) is the low half and 'M' (0x4D) the
// high half.
constexpr std::uint16_t kBitmapType = 0x4D42; // "BM"
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitmapHeadersSize = 14 + kInfoHeaderSize;
constexpr std::uint16_t kPlanes = 1;
constexpr std::uint16_t kBitsPerPixel = 24;
constexpr std::uint32_t kUncompressed = 0;
constexpr std::size_t kBytesPerPixel = kBitsPerPixel / 8;

// A number read from the stream together with the offset it was read at.
template <typename T> struct Field {
  std::size_t offset;
  T value;
};

// The offset is saved before the read moves the reader on, so a failed check can name the start of
// the field. The two helpers below do the same.
Field<std::uint16_t> read_u16(ByteReader &r, const char *name) {
  const std::size_t at = r.offset();
  return {at, r.u16(name)};
}
Field<std::uint32_t> read_u32(ByteReader &r, const char *name) {
  const std::size_t at = r.offset();
  return {at, r.u32(name)};
}
Field<std::int32_t> read_i32(ByteReader &r, const char *name) {
  const std::size_t at = r.offset();
  return {at, r.i32(name)};
}

// The reader supplies only the way to fail: the error carries the field's offset, not the reader's
// current position, which is already past the field.
template <typename T>
void require(const ByteReader &r, bool holds, const Field<T> &field, const std::string &rule) {
  if (!holds)
    r.fail(field.offset, rule + " (found " + std::to_string(field.value) + ")");
}

// What the headers say about the pixel data.
struct BitmapLayout {
  Field<std::uint32_t> pixel_offset; // bfOffBits, from the first byte of the bitmap
  std::uint32_t bitmap_size;         // bfSize
  int width;
  int height;
  std::uint64_t row_length;
  std::uint64_t pixel_data_size;
};

// Returns the size of the bitmap that follows the stream header.
std::uint32_t read_stream_header(ByteReader &r, std::size_t stream_length) {
  const auto magic = read_u32(r, "picture stream magic");
  require(r, magic.value == kPictureStreamMagic, magic,
          "picture stream magic must be " + std::to_string(kPictureStreamMagic));
  const auto size = read_u32(r, "picture stream size");
  // The sum is made in 64 bits, since in 32 bits a size of 0xFFFFFFFF would wrap to 7. A size of
  // 58 needs a stream of exactly 66 bytes.
  require(r, kPictureStreamHeaderSize + std::uint64_t{size.value} == stream_length, size,
          "8 + picture stream size must equal the value length " + std::to_string(stream_length));
  return size.value;
}

void read_file_header(ByteReader &r, std::uint32_t stream_size, BitmapLayout &layout) {
  const auto type = read_u16(r, "bfType");
  require(r, type.value == kBitmapType, type, "bfType must be \"BM\"");
  const auto size = read_u32(r, "bfSize");
  require(r, size.value == stream_size, size,
          "bfSize must equal the picture stream size " + std::to_string(stream_size));
  r.skip(4, "bfReserved1, bfReserved2");
  const auto offset = read_u32(r, "bfOffBits");
  // A larger offset is allowed and leaves a gap before the rows. The lower bound keeps the gap's
  // length, computed later by subtraction, from wrapping.
  require(r, offset.value >= kBitmapHeadersSize, offset,
          "bfOffBits must lie past the two headers (" + std::to_string(kBitmapHeadersSize) + ")");
  layout.pixel_offset = offset;
  layout.bitmap_size = size.value;
}

void read_info_header(ByteReader &r, BitmapLayout &layout) {
  const auto header_size = read_u32(r, "biSize");
  require(r, header_size.value == kInfoHeaderSize, header_size,
          "biSize must be " + std::to_string(kInfoHeaderSize));
  const auto width = read_i32(r, "biWidth");
  // Width and height are checked while still signed; a negative one cast to 64 unsigned bits below
  // would become a huge size.
  require(r, width.value > 0, width, "biWidth must be positive");
  const auto height = read_i32(r, "biHeight");
  require(r, height.value > 0, height, "biHeight must be positive (bottom-up rows)");
  const auto planes = read_u16(r, "biPlanes");
  require(r, planes.value == kPlanes, planes, "biPlanes must be " + std::to_string(kPlanes));
  const auto bits = read_u16(r, "biBitCount");
  require(r, bits.value == kBitsPerPixel, bits,
          "biBitCount must be " + std::to_string(kBitsPerPixel));
  const auto compression = read_u32(r, "biCompression");
  require(r, compression.value == kUncompressed, compression,
          "biCompression must be 0 (uncompressed)");

  layout.width = width.value;
  layout.height = height.value;
  // A row of 5 pixels holds 15 bytes and is stored as 16.
  layout.row_length = padded_row_bytes(static_cast<std::uint64_t>(width.value), kBitsPerPixel);
  // At most (2^31 * 3 + 3) * 2^31: well within 64 bits.
  layout.pixel_data_size = layout.row_length * static_cast<std::uint64_t>(height.value);

  const auto image_size = read_u32(r, "biSizeImage");
  // Zero means the size is not stated. A larger value is accepted, but the rows are still taken by
  // the computed size, so this field never decides how much is read.
  require(r, image_size.value == 0 || image_size.value >= layout.pixel_data_size, image_size,
          "biSizeImage must be 0 or at least the pixel data size " +
              std::to_string(layout.pixel_data_size));
  r.skip(16, "biXPelsPerMeter, biYPelsPerMeter, biClrUsed, biClrImportant");
}

// The pixel area must end within bfSize; this also bounds the picture's size by
// the stream's, so the allocation that follows cannot overflow.
void check_pixel_area(const ByteReader &r, const BitmapLayout &layout) {
  // Adding in 64 bits keeps a large offset from wrapping past the check. For one pixel, 54 + 4 =
  // 58 just fits a bfSize of 58.
  const std::uint64_t end = std::uint64_t{layout.pixel_offset.value} + layout.pixel_data_size;
  require(r, end <= layout.bitmap_size, layout.pixel_offset,
          "pixel data of " + std::to_string(layout.pixel_data_size) +
              " bytes from bfOffBits must end within bfSize " + std::to_string(layout.bitmap_size));
}

std::uint32_t pixel_of(const std::uint8_t *bgr) {
  // Stored bytes run blue, green, red, so 0x10, 0x20, 0x30 become 0x302010. Red and green are
  // widened before their shifts; the top byte stays zero.
  return std::uint32_t{bgr[2]} << 16 | std::uint32_t{bgr[1]} << 8 | bgr[0];
}

// Stored rows run bottom-up; the picture's run top-down.
Picture decode_rows(std::span<const std::uint8_t> pixel_data, const BitmapLayout &layout) {
  Picture picture;
  picture.width = layout.width;
  picture.height = layout.height;
  const auto width = static_cast<std::size_t>(layout.width);
  const auto row_length = static_cast<std::size_t>(layout.row_length);
  // Every pixel takes 3 stored bytes already known to lie within the stream, so headers alone
  // cannot ask for a huge allocation.
  picture.pixels.resize(width * static_cast<std::size_t>(layout.height));
  for (int stored = 0; stored < layout.height; ++stored) {
    // Stepping by the padded length passes over the filler at each row's end. With a height of 3,
    // stored row 0 goes to picture row 2 and stored row 2 to row 0.
    const std::uint8_t *row = pixel_data.data() + static_cast<std::size_t>(stored) * row_length;
    std::uint32_t *out =
        picture.pixels.data() + static_cast<std::size_t>(layout.height - 1 - stored) * width;
    for (std::size_t x = 0; x < width; ++x)
      out[x] = pixel_of(row + x * kBytesPerPixel);
  }
  return picture;
}

} // namespace

Picture read_picture_stream(std::span<const std::uint8_t> stream, std::size_t base) {
  ByteReader r(stream, base);
  const std::uint32_t stream_size = read_stream_header(r, stream.size());
  BitmapLayout layout{};
  read_file_header(r, stream_size, layout);
  read_info_header(r, layout);
  check_pixel_area(r, layout);
  // Past the headers: skip any gap up to bfOffBits, then take exactly the rows;
  // the bytes after the last row are not read.
  r.skip(layout.pixel_offset.value - kBitmapHeadersSize, "gap before the pixel data");
  const auto pixel_data = r.take(static_cast<std::size_t>(layout.pixel_data_size), "pixel data");
  return decode_rows(pixel_data, layout);
}

std::vector<std::uint8_t> write_picture_stream(std::span<const std::uint8_t> bmp_file) {
  // Subtracting the header size leaves room for the whole stream in 32 bits, and the test comes
  // before the cast that would cut a longer length short.
  if (bmp_file.size() > std::numeric_limits<std::uint32_t>::max() - kPictureStreamHeaderSize)
    throw std::length_error("bitmap too large for a picture stream");
  ByteWriter stream;
  stream.reserve(kPictureStreamHeaderSize + bmp_file.size());
  stream.u32(kPictureStreamMagic);
  stream.u32(static_cast<std::uint32_t>(bmp_file.size()));
  stream.append(bmp_file);
  return stream.take();
}

} // namespace tavimore::formats
