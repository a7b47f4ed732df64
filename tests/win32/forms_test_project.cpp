/*
 * Builds one form's window description and lays it out in memory the way a loaded project image
 * would hold it. A small bitmap becomes a picture stream, the stream becomes part of a
 * description, and the constructor serialises that description behind a block of linked records.
 * The block is pushed up against a page that cannot be accessed, so an overrun by a single byte
 * faults. The records hold real addresses into this same allocation, so they are valid only while
 * the project object lives.
 */
#include "tests/win32/forms_test_project.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "formats/byte_writer.h"
#include "formats/picture_stream.h"

namespace tavimore::testing {
namespace {

using formats::ByteWriter;

constexpr formats::Guid kTestFormId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A 24-bit bottom-up BMP file image of width x height pixels, all of one colour.
std::vector<std::uint8_t> plain_bmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes. For width 2, (6 + 3) / 4 * 4 gives 8: six
  // pixel bytes and two zeros.
  const std::uint32_t row = (width * 3 + 3) / 4 * 4;
  const std::uint32_t headers = 14 + 40;
  ByteWriter w;
  w.u16(0x4D42);
  // For 2 x 2 pixels this is 54 + 8 * 2 = 70 bytes.
  w.u32(headers + row * height);
  w.u32(0);
  w.u32(headers);
  w.u32(40);
  w.u32(width);
  w.u32(height);
  w.u16(1);
  w.u16(24);
  w.zeros(24); // compression, image size, resolutions, colours: all 0
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // BMP stores blue, green, red, so the colour is red 0x10, green 0x20, blue 0x30.
      w.u8(0x30);
      w.u8(0x20);
      w.u8(0x10);
    }
    w.zeros(row - width * 3);
  }
  return w.take();
}

formats::WindowDescription make_small_form(std::span<const std::uint8_t> picture_stream) {
  using namespace formats;
  WindowDescription d;
  d.form_id = kTestFormId;
  d.form = {0,
            "Form1",
            static_cast<std::uint8_t>(ClassByte::Form),
            {{form_property::Caption, std::string("Form1")},
             {form_property::ClientRect, ClientRect{0, 0, 1500, 1500}}}};
  d.children.push_back({2,
                        "Picture1",
                        static_cast<std::uint8_t>(ClassByte::PictureBox),
                        {{picture_box_property::Picture, PictureValue{picture_stream}},
                         {picture_box_property::Position, PositionRect{0, 300, 600, 600}}}});
  d.children.push_back({3,
                        "Label1",
                        static_cast<std::uint8_t>(ClassByte::Label),
                        {{label_property::Caption, std::string("v")},
                         {label_property::Position, PositionRect{0, 0, 600, 300}},
                         {label_property::Alignment, std::uint8_t{2}}}});
  return d;
}

} // namespace

const formats::WindowDescription &small_form() {
  // Static and made before the description, so the bytes the picture value is built from last as
  // long as the description.
  static const std::vector<std::uint8_t> stream = formats::write_picture_stream(plain_bmp(2, 2));
  static const formats::WindowDescription description = make_small_form(stream);
  return description;
}

TestProject::TestProject(const formats::WindowDescription &description) {
  const std::vector<std::uint8_t> stream = formats::write_window_description(description);
  const std::size_t image_size = sizeof(TestRecords) + stream.size();
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  // Rounds up: with 4096-byte pages an image of 5000 bytes takes 2 pages, and the allocation below
  // adds a third as the barrier.
  const std::size_t used_pages = (image_size + page - 1) / page;
  pages_ = VirtualAlloc(nullptr, (used_pages + 1) * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages_ == nullptr)
    throw std::runtime_error("no pages for the test project");
  image_end_ = static_cast<std::uint8_t *>(pages_) + used_pages * page;
  DWORD previous;
  // VirtualProtect fails when it gets no place for the old protection, so previous is needed
  // though never read.
  VirtualProtect(image_end_, page, PAGE_NOACCESS, &previous);

  // Counting back from the end leaves any slack in front of the records. The start may be
  // unaligned, which the packed TestRecords allows.
  records_ = reinterpret_cast<TestRecords *>(image_end_ - image_size);
  description_ = {image_end_ - stream.size(), stream.size()};
  std::memcpy(description_.data(), stream.data(), stream.size());

  TestRecords &r = *records_;
  std::memcpy(r.descriptor.signature, formsrt::kDescriptorSignature, 4);
  r.descriptor.project_info = &r.information;
  r.descriptor.form_count = 1;
  r.descriptor.forms = &r.form_entry;
  r.form_entry.entry_size = sizeof(formsrt::TableOfFormsEntry);
  std::memcpy(&r.form_entry.form_id, description.form_id.data(), sizeof(formsrt::Guid));
  r.form_entry.description_length = static_cast<std::uint32_t>(stream.size());
  r.form_entry.description = description_.data();
  r.information.object_table = &r.object_table;
  r.object_table.object_count = 1;
  r.object_table.objects = &r.object_entry;
  r.object_entry.object_record = &r.object_record;
  r.object_entry.name = r.form_name;
  // Six bytes take the five letters and the terminator. The name is fixed, whatever description
  // was passed in.
  std::memcpy(r.form_name, "Form1", sizeof r.form_name);
  std::memcpy(r.other_name, "Other", sizeof r.other_name);
}

TestProject::~TestProject() {
  // MEM_RELEASE requires size 0 and frees the barrier page too.
  VirtualFree(pages_, 0, MEM_RELEASE);
}

formsrt::ImageRange TestProject::image() const {
  const auto *begin = reinterpret_cast<const std::uint8_t *>(records_);
  return formsrt::ImageRange(begin, static_cast<std::size_t>(image_end_ - begin));
}

} // namespace tavimore::testing
