/*
 * Checks the picture stream format in both directions: an 8-byte header, then a bitmap file image.
 * bitmap_file builds an image from rows, write_picture_stream wraps it, and read_picture_stream
 * turns it into a Picture whose rows run from the top down. The rejection cases damage one small
 * valid stream at a time and compare the rule and offset of the FormatError. The banner tests
 * apply the same path to a full-sized picture, once generated and once read from disk, and compare
 * every pixel with its stored bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/picture_stream.h"
#include "tests/native/test_bytes.h"

using namespace tavimore::formats;
using namespace tavimore::test;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Where the picture value starts in an imagined window description: every
// error offset must include it.
constexpr std::size_t kBase = 1000;

// Offsets within the picture stream.
namespace at {
// These offsets count from the start of the stream, so bfSize is 8 + 2 = 10 and pixels is 8 + 54 =
// 62. Code that indexes a bare bitmap must subtract bitmap first.
constexpr std::size_t magic = 0, stream_size = 4, bitmap = 8;
constexpr std::size_t bfType = bitmap + 0, bfSize = bitmap + 2, bfReserved1 = bitmap + 6,
                      bfReserved2 = bitmap + 8, bfOffBits = bitmap + 10, biSize = bitmap + 14,
                      biWidth = bitmap + 18, biHeight = bitmap + 22, biPlanes = bitmap + 26,
                      biBitCount = bitmap + 28, biCompression = bitmap + 30,
                      biSizeImage = bitmap + 34, biXPelsPerMeter = bitmap + 38,
                      biYPelsPerMeter = bitmap + 42, biClrUsed = bitmap + 46,
                      biClrImportant = bitmap + 50, pixels = bitmap + 54;
} // namespace at

// A bitmap file image with the headers the program's pictures carry, around the
// given rows (stored order, padding included) and the bytes after them.
Bytes bitmap_file(int width, int height, const Bytes &rows, const Bytes &after_rows) {
  // 54 bytes are the 14-byte file header and the 40-byte info header. They start as zeros, so
  // fields not set below, such as biCompression and biSizeImage, stay 0.
  Bytes b(54);
  // The trailing bytes count towards bfSize: the 3 x 2 fixture gives 54 + 24 + 2 = 80.
  const auto size = static_cast<std::uint32_t>(54 + rows.size() + after_rows.size());
  const std::size_t bitmap = at::bitmap;
  b[0] = 'B';
  b[1] = 'M';
  set_u32(b, at::bfSize - bitmap, size);
  set_u32(b, at::bfOffBits - bitmap, 54);
  set_u32(b, at::biSize - bitmap, 40);
  set_u32(b, at::biWidth - bitmap, static_cast<std::uint32_t>(width));
  set_u32(b, at::biHeight - bitmap, static_cast<std::uint32_t>(height));
  set_u16(b, at::biPlanes - bitmap, 1);
  set_u16(b, at::biBitCount - bitmap, 24);
  set_u32(b, at::biXPelsPerMeter - bitmap, 11808);
  set_u32(b, at::biYPelsPerMeter - bitmap, 11808);
  b.insert(b.end(), rows.begin(), rows.end());
  b.insert(b.end(), after_rows.begin(), after_rows.end());
  return b;
}

// 3 x 2: each row is three triples and 3 pad bytes; 2 bytes follow the last row.
// Pad and trailing bytes hold values no pixel holds, so reading them shows.
constexpr std::uint8_t kPad = 0xEE, kAfter = 0xAB;
const Bytes kFixtureRows = {
    0x10, 0x20, 0x30, 0x11, 0x21, 0x31, 0x12, 0x22, 0x32, kPad, kPad, kPad, // stored row 0
    0x40, 0x50, 0x60, 0x41, 0x51, 0x61, 0x42, 0x52, 0x62, kPad, kPad, kPad, // stored row 1
};

// The result is 88 bytes long: 8 of stream header and 80 of bitmap. The damage cases below rely on
// these sizes.
Bytes fixture_stream() {
  return write_picture_stream(bitmap_file(3, 2, kFixtureRows, {kAfter, kAfter}));
}

// Sets a bitmap's size in both places that must agree with the stream's length.
void set_bitmap_size(Bytes &stream, std::uint32_t size) {
  // Cases that cut the stream call this afterwards; otherwise the size checks would fail first and
  // the cut field would not be the one reported.
  set_u32(stream, at::stream_size, size);
  set_u32(stream, at::bfSize, size);
}

// Returns the broken rule's text, or an empty string if the stream is accepted, in which case
// offset is left alone. An exception of another type passes through and fails the test.
std::string read_failure(const Bytes &stream, std::size_t *offset) {
  try {
    read_picture_stream(stream, kBase);
  } catch (const FormatError &e) {
    *offset = e.offset();
    return e.rule();
  }
  return {};
}

} // namespace

TEST(PictureStreamWriter, PutsMagicAndSizeBeforeTheBitmap) {
  // These five bytes are no complete bitmap: the writer is expected to wrap what it gets without
  // checking it.
  const Bytes bitmap = {0x42, 0x4D, 0x01, 0x02, 0x03};
  const Bytes stream = write_picture_stream(bitmap);
  ASSERT_EQ(stream.size(), kPictureStreamHeaderSize + bitmap.size());
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 4), (Bytes{0x6C, 0x74, 0x00, 0x00}));
  EXPECT_EQ(u32_at(stream, at::stream_size), bitmap.size());
  EXPECT_EQ(Bytes(stream.begin() + 8, stream.end()), bitmap);
}

TEST(PictureStreamReader, StoredRowsBecomeRowsFromTheBottomUp) {
  const Picture p = read_picture_stream(fixture_stream());
  ASSERT_EQ(p.width, 3);
  ASSERT_EQ(p.height, 2); // the 2 bytes after the last row add no row
  ASSERT_EQ(p.pixels.size(), 6u);
  // The first stored triple, 10 20 30, is blue 0x10, green 0x20, red 0x30.
  EXPECT_EQ(p.pixels[3], 0x00302010u);
  // With rows of 3 from the top, pixels[3] is x 0, y 1, since 1 * 3 + 0 = 3. Both lookups must
  // give the same pixel, packed with red in the higher byte.
  EXPECT_EQ(p.at(0, 1), (Rgb{0x30, 0x20, 0x10}));
  // Stored row 0 is the bottom row, stored row 1 the top row; pads are no colour.
  const Rgb expected[2][3] = {{{0x60, 0x50, 0x40}, {0x61, 0x51, 0x41}, {0x62, 0x52, 0x42}},
                              {{0x30, 0x20, 0x10}, {0x31, 0x21, 0x11}, {0x32, 0x22, 0x12}}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(p.at(x, y), expected[y][x]) << "pixel " << x << "," << y;
}

TEST(PictureStreamReader, RowsArePaddedToFourBytesAtEveryWidth) {
  // Widths 1..4 leave 1, 2, 3 and 0 pad bytes; the pad bytes hold kPad.
  for (int width = 1; width <= 4; ++width) {
    const int height = 3;
    // Values run from 0 to 16 * 2 + 4 * 3 + 2 = 46 without repeating within a picture, so a
    // swapped row, column or channel shows, and none equals kPad.
    const auto colour = [](int x, int stored_row, int channel) {
      return static_cast<std::uint8_t>(16 * stored_row + 4 * x + channel);
    };
    Bytes rows;
    for (int r = 0; r < height; ++r) {
      for (int x = 0; x < width; ++x)
        for (int channel = 0; channel < 3; ++channel)
          rows.push_back(colour(x, r, channel));
      // The length of all rows so far can stand for this row's length, because each earlier row
      // already ended on a multiple of 4. Width 1 gives 3 bytes and 1 pad, width 3 gives 9 and 3.
      while (rows.size() % 4 != 0)
        rows.push_back(kPad);
    }
    const Picture p =
        read_picture_stream(write_picture_stream(bitmap_file(width, height, rows, {})));
    ASSERT_EQ(p.width, width);
    ASSERT_EQ(p.height, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Undoes the bottom-up order: with 3 rows, y 0 is stored row 2. The channels are then
        // taken as 2, 1, 0 because blue is stored first.
        const int r = height - 1 - y;
        EXPECT_EQ(p.at(x, y), (Rgb{colour(x, r, 2), colour(x, r, 1), colour(x, r, 0)}))
            << "width " << width << " pixel " << x << "," << y;
      }
  }
}

TEST(PictureStreamReader, FieldsThatSetNothingLeaveThePictureAsItIs) {
  const Picture plain = read_picture_stream(fixture_stream());
  // Here width is the size of the field in bytes. The reserved fields have 2, and a 4-byte write
  // to bfReserved2 would spill into bfOffBits and break the stream.
  struct Case {
    const char *what;
    std::size_t offset;
    std::uint32_t value;
    int width = 4;
  } cases[] = {
      {"bfReserved1", at::bfReserved1, 0xBEEF, 2},
      {"bfReserved2", at::bfReserved2, 0xF00D, 2},
      {"biSizeImage 0 (computed)", at::biSizeImage, 0},
      {"biSizeImage equal to the pixel data", at::biSizeImage, 24},
      {"biSizeImage past the pixel data", at::biSizeImage, 26},
      {"biXPelsPerMeter 0", at::biXPelsPerMeter, 0},
      {"biXPelsPerMeter 2835", at::biXPelsPerMeter, 2835},
      {"biYPelsPerMeter 0", at::biYPelsPerMeter, 0},
      {"biYPelsPerMeter negative", at::biYPelsPerMeter, 0xFFFFD8F0},
      {"biClrUsed", at::biClrUsed, 7},
      {"biClrImportant", at::biClrImportant, 3},
  };
  // The fixture's pixel data is 2 rows of 12 bytes, so a biSizeImage of 24 is exact and 26 takes
  // in the two trailing bytes. The value 0xFFFFD8F0 is -10000 as a signed number.
  for (const auto &c : cases) {
    Bytes stream = fixture_stream();
    if (c.width == 2)
      set_u16(stream, c.offset, static_cast<std::uint16_t>(c.value));
    else
      set_u32(stream, c.offset, c.value);
    const Picture p = read_picture_stream(stream);
    EXPECT_EQ(p.width, plain.width) << c.what;
    EXPECT_EQ(p.height, plain.height) << c.what;
    EXPECT_EQ(p.pixels, plain.pixels) << c.what;
  }
}

TEST(PictureStreamReader, PixelDataStartsAtBfOffBits) {
  // A 4-byte gap between the headers and the rows, counted by bfOffBits.
  Bytes bitmap = bitmap_file(3, 2, kFixtureRows, {kAfter, kAfter});
  const Bytes gap = {kPad, kPad, kPad, kPad};
  bitmap.insert(bitmap.begin() + 54, gap.begin(), gap.end());
  Bytes stream = write_picture_stream(bitmap);
  // bitmap_file set bfSize to 80 before the gap went in, so it must become 84 to match the stream
  // size. bfOffBits moves likewise from 54 to 58.
  set_u32(stream, at::bfSize, static_cast<std::uint32_t>(bitmap.size()));
  set_u32(stream, at::bfOffBits, 58);
  const Picture p = read_picture_stream(stream);
  EXPECT_EQ(p.pixels, read_picture_stream(fixture_stream()).pixels);
}

TEST(PictureStreamReader, ReadsOnlyTheBytesTheValueLengthCounts) {
  // The picture value sits between other bytes; the next property's id follows.
  Bytes description = {0x03, 0xFF, 0xFF, 0xFF, 0xFF};
  const Bytes stream = fixture_stream();
  description.insert(description.end(), stream.begin(), stream.end());
  // This byte also backs the overlong span at the end of the test, which would otherwise reach
  // past the vector: 5 + 88 + 1 = 94 bytes.
  description.push_back(0x05);
  const std::span<const std::uint8_t> value(description.data() + 5, stream.size());
  const Picture p = read_picture_stream(value, 5);
  EXPECT_EQ(p.pixels, read_picture_stream(stream).pixels);
  // One byte more or less than the stream's own sizes say is a broken value.
  EXPECT_THROW(read_picture_stream(value.first(value.size() - 1), 5), FormatError);
  EXPECT_THROW(read_picture_stream({value.data(), value.size() + 1}, 5), FormatError);
}

// The offset names the field where the rule is reported, which need not be the damaged one. A
// pixel area that does not fit is reported at bfOffBits under bfSize, even when biWidth or
// biHeight was changed. For example, width 5 makes rows of 16 bytes, and 54 + 2 * 16 = 86 exceeds
// 80.
TEST(PictureStreamReader, RejectsEachBrokenRuleAtItsOffset) {
  struct Case {
    const char *what;
    std::function<void(Bytes &)> damage;
    std::size_t offset; // within the stream
    const char *rule_names;
  } cases[] = {
      {"another magic", [](Bytes &s) { set_u32(s, at::magic, 0x746D); }, at::magic, "magic"},
      {"stream size past the value length",
       [](Bytes &s) { set_u32(s, at::stream_size, u32_at(s, at::stream_size) + 1); },
       at::stream_size, "picture stream size"},
      {"stream size short of the value length",
       [](Bytes &s) { set_u32(s, at::stream_size, u32_at(s, at::stream_size) - 1); },
       at::stream_size, "picture stream size"},
      {"not BM", [](Bytes &s) { s[at::bfType + 1] = 'A'; }, at::bfType, "bfType"},
      {"bfSize other than the stream size",
       [](Bytes &s) { set_u32(s, at::bfSize, u32_at(s, at::bfSize) - 2); }, at::bfSize, "bfSize"},
      {"bfOffBits inside the headers", [](Bytes &s) { set_u32(s, at::bfOffBits, 50); },
       at::bfOffBits, "bfOffBits"},
      {"biSize of a core header", [](Bytes &s) { set_u32(s, at::biSize, 12); }, at::biSize,
       "biSize"},
      {"biSize of a later header", [](Bytes &s) { set_u32(s, at::biSize, 124); }, at::biSize,
       "biSize"},
      {"zero width", [](Bytes &s) { set_u32(s, at::biWidth, 0); }, at::biWidth, "biWidth"},
      {"negative width", [](Bytes &s) { set_u32(s, at::biWidth, 0xFFFFFFFD); }, at::biWidth,
       "biWidth"},
      {"zero height", [](Bytes &s) { set_u32(s, at::biHeight, 0); }, at::biHeight, "biHeight"},
      {"top-down rows", [](Bytes &s) { set_u32(s, at::biHeight, 0xFFFFFFFE); }, at::biHeight,
       "biHeight"},
      {"two planes", [](Bytes &s) { set_u16(s, at::biPlanes, 2); }, at::biPlanes, "biPlanes"},
      {"8 bits per pixel", [](Bytes &s) { set_u16(s, at::biBitCount, 8); }, at::biBitCount,
       "biBitCount"},
      {"32 bits per pixel", [](Bytes &s) { set_u16(s, at::biBitCount, 32); }, at::biBitCount,
       "biBitCount"},
      {"run-length compression", [](Bytes &s) { set_u32(s, at::biCompression, 1); },
       at::biCompression, "biCompression"},
      {"bit-field compression", [](Bytes &s) { set_u32(s, at::biCompression, 3); },
       at::biCompression, "biCompression"},
      {"biSizeImage short of the pixel data", [](Bytes &s) { set_u32(s, at::biSizeImage, 23); },
       at::biSizeImage, "biSizeImage"},
      {"pixel area moved past bfSize", [](Bytes &s) { set_u32(s, at::bfOffBits, 57); },
       at::bfOffBits, "bfSize"},
      {"bfOffBits past the bitmap", [](Bytes &s) { set_u32(s, at::bfOffBits, 0xFFFFFFF0); },
       at::bfOffBits, "bfSize"},
      {"rows too wide for bfSize", [](Bytes &s) { set_u32(s, at::biWidth, 5); }, at::bfOffBits,
       "bfSize"},
      {"more rows than bfSize holds", [](Bytes &s) { set_u32(s, at::biHeight, 3); }, at::bfOffBits,
       "bfSize"},
      {"width and height whose product overflows",
       [](Bytes &s) {
         // A row pads to 6,442,450,944 bytes, and 0x7FFFFFFF of them come to about 1.38 * 10^19,
         // beyond a signed 64-bit number. The reader must reject this without trusting a wrapped
         // product.
         set_u32(s, at::biWidth, 0x7FFFFFFF);
         set_u32(s, at::biHeight, 0x7FFFFFFF);
       },
       at::bfOffBits, "bfSize"},
      {"row length that wraps 32 bits",
       [](Bytes &s) {
         // In 32 bits the row length would wrap to 2 and pad to 4, and a single such row would
         // seem to fit.
         set_u32(s, at::biWidth, 0x55555556); // 3 bytes each: 2^32 + 2
         set_u32(s, at::biHeight, 1);
       },
       at::bfOffBits, "bfSize"},
      {"pixel data size that wraps 32 bits",
       [](Bytes &s) {
         // One row still fits an unsigned 32-bit number, but 16 rows make 12 * 2^32 bytes, which
         // wraps to exactly 0 and would pass as no pixel data.
         set_u32(s, at::biWidth, 0x40000000); // rows of 3 * 2^30 bytes
         set_u32(s, at::biHeight, 16);
       },
       at::bfOffBits, "bfSize"},
      {"empty stream", [](Bytes &s) { s.clear(); }, at::magic, "magic"},
      {"stream header cut short", [](Bytes &s) { s.resize(6); }, at::stream_size,
       "picture stream size"},
      {"bitmap cut inside the file header",
       [](Bytes &s) {
         // bfOffBits takes bytes 10 to 13 of the bitmap, so keeping 12 cuts the field in half.
         s.resize(at::bitmap + 12);
         set_bitmap_size(s, 12);
       },
       at::bfOffBits, "bfOffBits"},
      {"bitmap cut inside the info header",
       [](Bytes &s) {
         // biXPelsPerMeter takes bytes 38 to 41, so it is the first field that 40 bytes do not
         // hold whole.
         s.resize(at::bitmap + 40);
         set_bitmap_size(s, 40);
       },
       at::biXPelsPerMeter, "biXPelsPerMeter"},
      {"bitmap of the headers alone",
       [](Bytes &s) {
         // Each header field is present and valid here; what fails is the room for the 24 bytes of
         // rows.
         s.resize(at::pixels);
         set_bitmap_size(s, 54);
       },
       at::bfOffBits, "bfSize"},
  };
  for (const auto &c : cases) {
    // Each case damages a new copy, so no damage carries over to the next.
    Bytes stream = fixture_stream();
    c.damage(stream);
    std::size_t offset = 0;
    const std::string rule = read_failure(stream, &offset);
    ASSERT_FALSE(rule.empty()) << c.what << ": accepted";
    // The reader adds the base it was given: a fault at bfOffBits, 18 in the stream, must be
    // reported as 1018.
    EXPECT_EQ(offset, kBase + c.offset) << c.what << ": " << rule;
    EXPECT_NE(rule.find(c.rule_names), std::string::npos) << c.what << ": " << rule;
  }
}

namespace {

// A bitmap of the banner's format and size, every triple different from its
// neighbours, 0 in each pad byte and in the 2 bytes after the last row.
Bytes banner_sized_bitmap() {
  // A row has 1577 * 3 = 4731 bytes, so a single pad byte brings it to 4732.
  constexpr int width = 1577, height = 328;
  Bytes rows;
  for (int r = 0; r < height; ++r) {
    for (int x = 0; x < width; ++x) {
      rows.push_back(static_cast<std::uint8_t>(x));
      // The shift binds tighter than the exclusive or. The byte above repeats every 256 columns,
      // and x >> 8 tells those columns apart: in row 0 it is 0 at x 0 and 1 at x 256.
      rows.push_back(static_cast<std::uint8_t>(x >> 8 ^ r));
      rows.push_back(static_cast<std::uint8_t>(r * 7 + x));
    }
    rows.push_back(0);
  }
  return bitmap_file(width, height, rows, {0, 0});
}

// Reads `bmp` through its picture stream and compares every pixel with the
// triple stored for it: the first stored row is the bottom row, the last stored
// row, at 1,547,418, the top row.
void expect_banner_pixels_from_bitmap(const Bytes &bmp) {
  const Bytes stream = write_picture_stream(bmp);
  // The sizes follow from the format: 328 rows of 4732 bytes, 54 of headers and 2 at the end make
  // 1,552,152, and the stream header adds 8.
  ASSERT_EQ(stream.size(), 1'552'160u);
  EXPECT_EQ(u32_at(stream, at::stream_size), 1'552'152u);
  EXPECT_EQ(u32_at(stream, at::bfSize), 1'552'152u);
  EXPECT_EQ(u32_at(stream, at::bfOffBits), 54u);
  EXPECT_EQ(u32_at(stream, at::biSizeImage), 0u);

  const Picture p = read_picture_stream(stream);
  ASSERT_EQ(p.width, 1577);
  ASSERT_EQ(p.height, 328);
  ASSERT_EQ(p.pixels.size(), 517'256u);

  // Offsets within bmp, not within the stream. The last row starts at 54 + 327 * 4732.
  constexpr std::size_t first_row = 54, last_row = 1'547'418, row_length = 4'732;
  // at() checks bounds, so a wrong offset throws instead of reading past the image.
  const auto triple = [&bmp](std::size_t offset) {
    return Rgb{bmp.at(offset + 2), bmp.at(offset + 1), bmp.at(offset)};
  };
  // The two edge rows are compared at their fixed offsets first, so they do not depend on the row
  // formula used below.
  for (int x = 0; x < p.width; ++x) {
    EXPECT_EQ(p.at(x, p.height - 1), triple(first_row + 3 * x)) << "bottom row, x " << x;
    EXPECT_EQ(p.at(x, 0), triple(last_row + 3 * x)) << "top row, x " << x;
  }
  // Each mismatch is counted but only the first 5 are printed, so a picture that is wrong
  // throughout does not flood the output with half a million lines.
  int mismatches = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const std::size_t stored = first_row + (p.height - 1 - y) * row_length + 3 * x;
      if (p.at(x, y) != triple(stored) && ++mismatches <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(mismatches, 0);
}

} // namespace

// Needs no file, so it tests the reader at full size even where the stored banner is absent.
TEST(BannerPicture, BannerSizedPictureReadsPixelForPixel) {
  expect_banner_pixels_from_bitmap(banner_sized_bitmap());
}

TEST(BannerPicture, StoredBannerReadsPixelForPixel) {
  // Stops with the path in the message if the banner is absent, before the read is tried.
  ASSERT_TRUE(std::filesystem::exists(banner_path())) << banner_path();
  expect_banner_pixels_from_bitmap(read_file_bytes(banner_path()));
}
