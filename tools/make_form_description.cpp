// Writes Form1's window description stream from its stored values, the project's
// identifiers and the banner bitmap.
//   make_form_description <banner.bmp> <output>
#include <cstdint>
#include <exception>
#include <iostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/file_bytes.h"
#include "formats/picture_stream.h"
#include "formats/window_description.h"
#include "main_window/form1_values.h"
#include "main_window/project_identity.h"

namespace {

namespace fmt = tavimore::formats;
namespace mw = tavimore::main_window;
using Bytes = std::vector<std::uint8_t>;

// The value is a signed 64-bit number so that it can hold both an unsigned 16-bit and a signed
// 32-bit field.
struct ExpectedField {
  std::size_t offset;
  int width; // 2 or 4 bytes
  std::int64_t value;
  const char *name;
};

// Every header field of the banner, with the value the picture stream needs.
constexpr ExpectedField kBannerHeader[] = {
    {0, 2, 0x4D42, "bfType (\"BM\")"},
    {2, 4, mw::banner::kFileSize, "bfSize"},
    {6, 2, 0, "bfReserved1"},
    {8, 2, 0, "bfReserved2"},
    {10, 4, mw::banner::kHeadersSize, "bfOffBits"},
    {14, 4, 40, "biSize"},
    {18, 4, mw::banner::kWidth, "biWidth"},
    {22, 4, mw::banner::kHeight, "biHeight"},
    {26, 2, 1, "biPlanes"},
    {28, 2, mw::banner::kBitsPerPixel, "biBitCount"},
    {30, 4, 0, "biCompression"},
    {34, 4, 0, "biSizeImage"},
    {38, 4, mw::banner::kPelsPerMetre, "biXPelsPerMeter"},
    {42, 4, mw::banner::kPelsPerMetre, "biYPelsPerMeter"},
    {46, 4, 0, "biClrUsed"},
    {50, 4, 0, "biClrImportant"},
};

// A width of 2 is read unsigned and any other as a signed 32-bit number. The caller must have
// checked the bitmap's size, since subspan needs the offset to lie within it.
std::int64_t field_value(std::span<const std::uint8_t> bmp, const ExpectedField &field) {
  fmt::ByteReader r(bmp.subspan(field.offset), field.offset);
  return field.width == 2 ? std::int64_t{r.u16(field.name)} : std::int64_t{r.i32(field.name)};
}

// The banner must be exactly the bitmap the picture stream describes.
void check_banner(std::span<const std::uint8_t> bmp, const std::string &path) {
  // Comes first because the later checks index by fixed offsets and count back kTrailingBytes from
  // the end, which a short file would not allow.
  if (bmp.size() != mw::banner::kFileSize)
    throw std::runtime_error(path + ": " + std::to_string(bmp.size()) + " bytes, must be " +
                             std::to_string(mw::banner::kFileSize));
  // Stops at the first field that differs and names it with its offset, the value found and the
  // value needed.
  for (const ExpectedField &field : kBannerHeader) {
    const std::int64_t found = field_value(bmp, field);
    if (found != field.value)
      throw std::runtime_error(path + ": " + field.name + " at offset " +
                               std::to_string(field.offset) + " is " + std::to_string(found) +
                               ", must be " + std::to_string(field.value));
  }
  for (std::size_t i = bmp.size() - mw::banner::kTrailingBytes; i < bmp.size(); ++i)
    if (bmp[i] != 0)
      throw std::runtime_error(path + ": the bytes after the last row must be 0");
}

// Narrows to the 16 bits of a control's position. The range is -32768 to 32767, so a width of
// 32768 throws instead of wrapping to a negative number.
constexpr fmt::PositionRect position_rect(mw::TwipsRect r) {
  for (std::int32_t n : {r.left, r.top, r.width, r.height})
    if (n < INT16_MIN || n > INT16_MAX)
      throw std::out_of_range("a control's position does not fit 16 bits");
  return {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
          static_cast<std::int16_t>(r.width), static_cast<std::int16_t>(r.height)};
}

// The form's rectangle keeps its 32-bit numbers, so it needs no range check.
constexpr fmt::ClientRect client_rect(mw::TwipsRect r) {
  return {r.left, r.top, r.width, r.height};
}

// The three record functions each open their own value namespace inside the body, because names
// such as kControlId and kName occur in all of them.
fmt::Record form1_record() {
  using namespace mw::form1;
  namespace id = fmt::form_property;
  return {kControlId,
          kName,
          static_cast<std::uint8_t>(fmt::ClassByte::Form),
          {{id::Caption, std::string(kCaption)},
           {id::Prop19, fmt::FourBytes{kProperty19}},
           {id::Prop23, fmt::FourBytes{kProperty23}},
           {id::Prop24, std::string(kProperty24)},
           {id::ClientRect, client_rect(kClientRect)},
           {id::StartUpPosition, kStartUpPosition}}};
}

// The one record that depends on the input file. Its picture is the stream that main has made from
// the checked banner.
fmt::Record picture1_record(std::span<const std::uint8_t> picture_stream) {
  using namespace mw::picture1;
  namespace id = fmt::picture_box_property;
  return {kControlId,
          kName,
          static_cast<std::uint8_t>(fmt::ClassByte::PictureBox),
          {{id::Picture, fmt::PictureValue{picture_stream}},
           {id::Position, position_rect(kPosition)},
           {id::TabIndex, kTabIndex},
           {id::Prop1A, fmt::FourBytes{kProperty1A}}}};
}

// Takes its position through position_rect, as the picture box does, so a value too large for 16
// bits stops the tool.
fmt::Record label1_record() {
  using namespace mw::label1;
  namespace id = fmt::label_property;
  return {kControlId,
          kName,
          static_cast<std::uint8_t>(fmt::ClassByte::Label),
          {{id::Caption, std::string(kCaption)},
           {id::BackColor, fmt::ColourValue{kBackColor}},
           {id::Position, position_rect(kPosition)},
           {id::TabIndex, kTabIndex},
           {id::Alignment, kAlignment}}};
}

// Builds the tree of the form and its two children, writes it to bytes, and returns them only
// after two checks: the length and a read-back.
Bytes form1_stream(std::span<const std::uint8_t> picture_stream) {
  fmt::WindowDescription d;
  d.form_id = tavimore::project::kForm1Id;
  d.second_id = tavimore::project::kForm1SecondId;
  d.form = form1_record();
  d.children = {picture1_record(picture_stream), label1_record()};
  Bytes stream = fmt::write_window_description(d);
  // The program's records store this length as a fixed number, so a longer or shorter stream would
  // disagree with them. A change to a caption alone can cause that.
  if (stream.size() != mw::kForm1DescriptionLength)
    throw std::runtime_error("the stream is " + std::to_string(stream.size()) +
                             " bytes, the program's records say " +
                             std::to_string(mw::kForm1DescriptionLength));
  // Reads the bytes again and compares trees, which catches a value that the writer and the reader
  // treat differently even when the length is right.
  if (fmt::read_window_description(stream) != d)
    throw std::runtime_error("the stream does not read back as the tree it was written from");
  return stream;
}

} // namespace

int main(int argc, char **argv) {
  // Exit codes: 2 for wrong arguments, 1 for a failure while working, 0 for success.
  if (argc != 3) {
    std::cerr << "usage: make_form_description <banner.bmp> <output>\n";
    return 2;
  }
  try {
    const Bytes bmp = fmt::read_file_bytes(argv[1]);
    // Must come before the picture stream is made, so that a bitmap with the wrong header never
    // reaches it.
    check_banner(bmp, argv[1]);
    const Bytes picture_stream = fmt::write_picture_stream(bmp);
    // The stream is built and checked before write_file_bytes is called, so a failed check leaves
    // the output file untouched.
    fmt::write_file_bytes(argv[2], form1_stream(picture_stream));
  } catch (const std::exception &e) {
    // Failures thrown by the checks arrive here as one line on the error stream.
    std::cerr << "make_form_description: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
