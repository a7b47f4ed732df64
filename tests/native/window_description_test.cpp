/*
 * Tests the reader, the record listing and the writer of the window description format against
 * each other and against literal bytes. The real Form1 stream is loaded once and checked at fixed
 * offsets, by decoded values, by byte coverage and by a write that must reproduce it. A small
 * stream built in memory, with a name for each offset of interest, then serves as the base that
 * the rejection cases damage. The writer tests start from that stream's decoded tree, edit it, and
 * expect either a tree that reads back equal or an exception with a given reason.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/picture_stream.h"
#include "formats/window_description.h"
#include "main_window/form1_values.h"
#include "main_window/project_identity.h"
#include "tests/native/test_bytes.h"

using namespace tavimore::formats;
using namespace tavimore::test;
namespace mw = tavimore::main_window;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The function-local static loads the file on the first call and keeps it until the program ends.
// Views into the buffer, such as a decoded picture, therefore stay valid, and a test that changes
// bytes has to take its own copy.
const Bytes &form1_stream() {
  static const Bytes stream = read_file_bytes(form1_description_path());
  return stream;
}

// Works on bare iterators with no bounds check, so at + n must not exceed b.size().
Bytes slice(const Bytes &b, std::size_t at, std::size_t n) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at),
               b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// The identifier of the forms runtime's class of forms, as the format stores it.
const Bytes kFormClassIdBytes = {0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11,
                                 0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};

// Counts how often each byte of the stream is met and checks fields come in order.
class Coverage : public FieldVisitor {
public:
  explicit Coverage(std::size_t length) : met(length, 0) {}
  // A gap between fields passes the order check, since only an offset below the end of the
  // previous field fails; the gap shows later as bytes with a count of 0. The bound on met keeps a
  // field that runs past the stream from writing outside the vector, while its full width still
  // goes into widths.
  void field(std::size_t offset, std::size_t width, std::string_view what) override {
    EXPECT_GE(offset, next) << what << " at " << offset << " comes out of order";
    next = offset + width;
    widths[std::string(what)] += width;
    for (std::size_t i = offset; i < offset + width && i < met.size(); ++i)
      ++met[i];
  }
  std::vector<int> met;
  std::size_t next = 0;
  std::map<std::string, std::size_t> widths; // bytes met per kind of field
};

// Counts every wrong byte but reports only the first five, because one skipped picture would
// otherwise print over a million failures. The counter rises only for a byte whose count is not 1,
// as && stops at the first false operand.
void expect_each_byte_met_once(const Coverage &c) {
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < c.met.size(); ++i)
    if (c.met[i] != 1 && ++wrong <= 5)
      ADD_FAILURE() << "byte " << i << " met " << c.met[i] << " times";
  EXPECT_EQ(wrong, 0u);
}

} // namespace

// ---- Form1's stream -------------------------------------------------------------

namespace {

// Eight bytes of picture stream header plus the 1'552'152 bytes of the bitmap file.
constexpr std::uint32_t kPictureValueLength = 1'552'160;

// Offsets in Form1's stream.
namespace form1_at {
// A size field counts its own four bytes, so adding a size to its offset lands just behind the
// record: 93 + 62 = 155 is the children-begin marker. Each marker takes one byte, which puts
// Picture1 at 156 and Label1 one past the next-sibling marker. The two closing markers are the
// last two bytes of the stream.
constexpr std::size_t body_size = 89, form = 93, children_begin = 155, picture1 = 156,
                      next_sibling = 1'552'356, label1 = 1'552'357, end_of_children = 1'552'409,
                      end_of_form = 1'552'410, length = 1'552'411;
// Picture1: size, control id, name "Picture1" (3 + 8), class byte, then id 0x03,
// the value length, the picture stream and the properties after it.
constexpr std::size_t picture_id = picture1 + 4 + 1 + 11 + 1, picture_length = picture_id + 1,
                      picture_stream = picture_length + 4,
                      after_picture = picture_stream + kPictureValueLength;
} // namespace form1_at

} // namespace

TEST(Form1Stream, HeaderHoldsSignatureIdentifiersAndZeroFiller) {
  const Bytes &s = form1_stream();
  // Fatal on purpose of order: the slices and the index below do not check bounds, so a shorter
  // file has to stop the test here.
  ASSERT_EQ(s.size(), form1_at::length);
  EXPECT_EQ(slice(s, 0, 4), (Bytes{0xFF, 0xCC, 0x31, 0x00}));
  EXPECT_EQ(s[4], 3);
  const auto &form_id = tavimore::project::kForm1Id;
  const auto &second_id = tavimore::project::kForm1SecondId;
  EXPECT_EQ(slice(s, 5, 16), Bytes(form_id.begin(), form_id.end()));
  EXPECT_EQ(slice(s, 21, 16), Bytes(second_id.begin(), second_id.end()));
  EXPECT_EQ(slice(s, 37, 16), kFormClassIdBytes);
  EXPECT_EQ(slice(s, 53, 36), Bytes(36, 0));
}

// Checks the layout in two ways: each stored size must have its literal value, and offset plus
// size must land on the next known position. The second check ties the offsets in form1_at to each
// other, so changing one of them alone fails here.
TEST(Form1Stream, SizesMarkersAndClassBytesStandWhereTheLayoutPutsThem) {
  const Bytes &s = form1_stream();
  ASSERT_EQ(s.size(), mw::kForm1DescriptionLength);
  struct Size {
    std::size_t at;
    std::uint32_t value;
    std::size_t lands_on; // at + value
  } sizes[] = {{form1_at::body_size, 1'552'322, form1_at::length},
               {form1_at::form, 62, form1_at::children_begin},
               {form1_at::picture1, 1'552'200, form1_at::next_sibling},
               {form1_at::label1, 52, form1_at::end_of_children}};
  for (const auto &size : sizes) {
    EXPECT_EQ(u32_at(s, size.at), size.value) << "size at " << size.at;
    EXPECT_EQ(size.at + size.value, size.lands_on) << "size at " << size.at;
  }
  EXPECT_EQ(u32_at(s, form1_at::picture_length), kPictureValueLength);
  // Offsets are built from field widths: 4 for the size, 1 for the control id, then the name with
  // 3 bytes more than its text. "Form1" thus takes 8 bytes, "Picture1" 11 and "Label1" 9, and the
  // class byte follows. The end-of-properties byte is the last byte inside a record, one before
  // the marker behind it.
  struct Byte {
    std::size_t at;
    std::uint8_t value;
    const char *what;
  } bytes[] = {
      {form1_at::children_begin, 0x01, "children-begin marker"},
      {form1_at::next_sibling, 0x03, "next-sibling marker"},
      {form1_at::end_of_children, 0x02, "end-of-children marker"},
      {form1_at::end_of_form, 0x04, "end-of-form marker"},
      {form1_at::form + 4, 0, "form control id"},
      {form1_at::picture1 + 4, 2, "Picture1 control id"},
      {form1_at::label1 + 4, 3, "Label1 control id"},
      {form1_at::form + 4 + 1 + 8, 0x0D, "form class byte"},
      {form1_at::picture1 + 4 + 1 + 11, 0x00, "Picture1 class byte"},
      {form1_at::label1 + 4 + 1 + 9, 0x01, "Label1 class byte"},
      {form1_at::children_begin - 1, 0xFF, "form end-of-properties"},
      {form1_at::next_sibling - 1, 0xFF, "Picture1 end-of-properties"},
      {form1_at::end_of_children - 1, 0xFF, "Label1 end-of-properties"},
      {form1_at::picture_id, 0x03, "Picture property id"},
      {form1_at::after_picture, 0x05, "id after the picture"},
  };
  for (const auto &b : bytes)
    EXPECT_EQ(s.at(b.at), b.value) << b.what << " at " << b.at;
}

TEST(Form1Stream, PictureValueIsTheStreamHeaderAndTheWholeBanner) {
  const Bytes &s = form1_stream();
  const Bytes bmp = read_file_bytes(banner_path());
  // Must hold before the slice below, which uses this size as its length: 178 + 8 + 1'552'152 ends
  // exactly at after_picture, where the next property starts.
  ASSERT_EQ(bmp.size(), 1'552'152u);
  // The last four bytes, read little-endian, are 0x0017AF18 = 1'552'152, the size of the bitmap
  // that follows.
  EXPECT_EQ(slice(s, form1_at::picture_stream, 8),
            (Bytes{0x6C, 0x74, 0x00, 0x00, 0x18, 0xAF, 0x17, 0x00}));
  EXPECT_EQ(slice(s, form1_at::picture_stream + 8, bmp.size()), bmp);
}

TEST(Form1Stream, Form1RecordHoldsItsStoredValues) {
  const Bytes expected = {
      0x3E, 0x00, 0x00, 0x00,                               // record size 62
      0x00,                                                 // control id 0
      0x05, 0x00, 'F',  'o',  'r',  'm',  '1',  0x00,       // name
      0x0D,                                                 // class byte: Form
      0x01, 0x05, 0x00, 'F',  'o',  'r',  'm',  '1',  0x00, // Caption
      0x19, 0x01, 0x00, 0x42, 0x00,                         // property 0x19
      0x23, 0xFF, 0xFF, 0xFF, 0xFF,                         // property 0x23
      0x24, 0x05, 0x00, 'F',  'o',  'r',  'm',  '1',  0x00, // property 0x24
      0x35, 0x3C, 0x00, 0x00, 0x00, 0x68, 0x01, 0x00, 0x00, // client rectangle: 60, 360,
      0x48, 0x12, 0x00, 0x00, 0x6C, 0x0C, 0x00, 0x00,       // 4680, 3180
      0x46, 0x03,                                           // StartUpPosition
      0xFF,                                                 // end of properties
  };
  // The literal bytes must fill the whole record, 155 - 93 = 62, or the comparison below would
  // check only part of it or reach into the next one.
  ASSERT_EQ(expected.size(), form1_at::children_begin - form1_at::form);
  EXPECT_EQ(slice(form1_stream(), form1_at::form, expected.size()), expected);
}

// The position rectangle here has four 16-bit fields, unlike the form's client rectangle with its
// 32-bit ones: 0x57 0x12 is 0x1257 = 4695. The slice starts right behind the picture bytes and its
// 18 bytes reach up to the next-sibling marker.
TEST(Form1Stream, Picture1PropertiesAfterThePictureHoldItsStoredValues) {
  const Bytes expected = {
      0x05, 0x00, 0x00, 0xF0, 0x00, 0x57, 0x12, 0x4F, 0x0B, // position: 0, 240, 4695, 2895
      0x12, 0x00, 0x00,                                     // tab-order position
      0x1A, 0x01, 0x00, 0x42, 0x00,                         // property 0x1A
      0xFF,                                                 // end of properties
  };
  ASSERT_EQ(expected.size(), form1_at::next_sibling - form1_at::after_picture);
  EXPECT_EQ(slice(form1_stream(), form1_at::after_picture, expected.size()), expected);
}

// The height 255 is stored as 0xFF 0x00, so the byte that ends the properties also occurs inside a
// value. A reader has to step over each value by its width; a search for the first 0xFF would end
// this record too soon.
TEST(Form1Stream, Label1IsTheWorkedExample) {
  const Bytes expected = {
      0x34, 0x00, 0x00, 0x00,                               // record size 52
      0x03,                                                 // control id 3
      0x06, 0x00, 'L',  'a',  'b',  'e',  'l',  '1',  0x00, // name
      0x01,                                                 // class byte: Label
      0x01, 0x0D, 0x00, 'V',  'e',  'r',  's',  'i',  'o',
      'n',  ' ',  '1',  '.',  '0',  '.',  '0',  0x00,       // Caption
      0x03, 0x0B, 0x00, 0x00, 0x80,                         // BackColor
      0x05, 0x00, 0x00, 0x00, 0x00, 0xBF, 0x04, 0xFF, 0x00, // position rectangle
      0x12, 0x01, 0x00,                                     // tab-order position
      0x14, 0x02,                                           // Alignment
      0xFF,                                                 // end of properties
  };
  ASSERT_EQ(expected.size(), 52u);
  EXPECT_EQ(slice(form1_stream(), form1_at::label1, 52), expected);
}

// Coverage shows that the reader accounts for the whole stream: no byte skipped and none read as
// part of two fields. The widths then split the length into 89 + 1'552'160 + 162 = 1'552'411.
TEST(Form1Stream, ReadingMeetsEveryByteExactlyOnce) {
  const Bytes &s = form1_stream();
  Coverage coverage(s.size());
  read_window_description(s, &coverage);
  expect_each_byte_met_once(coverage);
  // Indexing the map creates an entry of 0 for a missing name, so a renamed field kind shows here
  // as a failed comparison.
  EXPECT_EQ(coverage.widths["picture stream"], kPictureValueLength);
  const std::set<std::string> header_fields = {"header signature",      "header byte",
                                               "form identifier",       "second identifier",
                                               "form class identifier", "header filler"};
  std::size_t header = 0, rest = 0;
  // A field kind that is neither in header_fields nor the picture stream counts towards rest, so
  // renaming a header field in the reader moves its bytes from one total to the other and fails
  // both.
  for (const auto &[what, width] : coverage.widths)
    if (header_fields.contains(what))
      header += width;
    else if (what != "picture stream")
      rest += width;
  EXPECT_EQ(header, 89u);
  // Sizes, ids, names, class bytes, other values, end bytes and markers.
  EXPECT_EQ(rest, 162u);
}

// Each get_if gives a null pointer when the value holds another kind, and the fatal check after it
// stops the test before the pointer is used. The expected values come mostly from the project's
// own constants, which ties those constants to the stored stream.
TEST(Form1Stream, TreeHoldsTheStoredValuesByKind) {
  const Bytes &s = form1_stream();
  const WindowDescription d = read_window_description(s);
  EXPECT_EQ(d.form_id, tavimore::project::kForm1Id);
  EXPECT_EQ(d.second_id, tavimore::project::kForm1SecondId);

  EXPECT_EQ(d.form.name, mw::form1::kName);
  EXPECT_EQ(d.form.control_id, 0);
  const auto *client = std::get_if<ClientRect>(&d.form.find(form_property::ClientRect)->value);
  ASSERT_NE(client, nullptr);
  const mw::TwipsRect c = mw::form1::kClientRect;
  EXPECT_EQ(*client, (ClientRect{c.left, c.top, c.width, c.height}));
  const auto *prop23 = std::get_if<FourBytes>(&d.form.find(form_property::Prop23)->value);
  ASSERT_NE(prop23, nullptr);
  EXPECT_EQ(prop23->bytes, mw::form1::kProperty23);

  // Fatal, since the two references below index the vector directly.
  ASSERT_EQ(d.children.size(), 2u);
  const Record &picture1 = d.children[0];
  const Record &label1 = d.children[1];
  EXPECT_EQ(picture1.name, mw::picture1::kName);
  EXPECT_EQ(label1.name, mw::label1::kName);

  // Id 0x03 is a picture in a PictureBox record and a colour value in a Label record.
  const auto *picture = std::get_if<PictureValue>(&picture1.find(0x03)->value);
  ASSERT_NE(picture, nullptr);
  // Equal addresses prove that the tree points into the stream it was read from. The buffer must
  // therefore outlive the tree, which holds here because form1_stream never releases it.
  EXPECT_EQ(picture->stream.data(), s.data() + form1_at::picture_stream) << "copied, not a view";
  EXPECT_EQ(picture->stream.size(), kPictureValueLength);
  EXPECT_EQ(picture->offset, form1_at::picture_stream);
  const auto *back_color = std::get_if<ColourValue>(&label1.find(0x03)->value);
  ASSERT_NE(back_color, nullptr);
  EXPECT_EQ(back_color->value, mw::label1::kBackColor);

  const auto *label_position = std::get_if<PositionRect>(&label1.find(0x05)->value);
  ASSERT_NE(label_position, nullptr);
  EXPECT_EQ(label_position->width, 1215);
  EXPECT_EQ(label_position->height, 255);
  EXPECT_EQ(std::get<std::string>(label1.find(label_property::Caption)->value),
            mw::label1::kCaption);

  // Decodes the picture from the view held by the tree, so the width and height checked here come
  // from the stored bytes and not from the separate bitmap file.
  const Picture banner = read_picture_stream(picture->stream, picture->offset);
  EXPECT_EQ(banner.width, mw::banner::kWidth);
  EXPECT_EQ(banner.height, mw::banner::kHeight);
}

TEST(Form1Stream, WriterReproducesTheStreamFromItsTree) {
  const Bytes &s = form1_stream();
  const Bytes written = write_window_description(read_window_description(s));
  ASSERT_EQ(written.size(), s.size());
  // Comparing to a bool first keeps the contents of both vectors out of the failure message; a
  // difference in length has already been reported by the check above.
  EXPECT_TRUE(written == s) << "the written stream differs from Form1's";
}

// Runs the listing twice, once on the true stream and once with the property bytes destroyed.
// Equal results show that it relies only on sizes, names, class bytes, end bytes and markers.
TEST(Form1Stream, ListingFindsTheRecordsWithoutReadingAProperty) {
  // A copy, because the bytes are overwritten below and the shared stream serves the other tests.
  Bytes s = form1_stream();
  struct Expected {
    std::size_t offset;
    std::uint32_t size;
    std::uint8_t control_id;
    std::string name;
    std::uint8_t class_byte;
  } expected[] = {{form1_at::form, 62, 0, "Form1", 0x0D},
                  {form1_at::picture1, 1'552'200, 2, "Picture1", 0x00},
                  {form1_at::label1, 52, 3, "Label1", 0x01}};
  const auto expect_listing = [&expected](const std::vector<RecordListing> &listing) {
    // A fatal check leaves only this lambda, not the whole test, but it still keeps the loop from
    // indexing past the three expected entries.
    ASSERT_EQ(listing.size(), std::size(expected));
    for (std::size_t i = 0; i < listing.size(); ++i) {
      EXPECT_EQ(listing[i].offset, expected[i].offset) << expected[i].name;
      EXPECT_EQ(listing[i].size, expected[i].size) << expected[i].name;
      EXPECT_EQ(listing[i].control_id, expected[i].control_id) << expected[i].name;
      EXPECT_EQ(listing[i].name, expected[i].name);
      EXPECT_EQ(listing[i].class_byte, expected[i].class_byte) << expected[i].name;
    }
  };
  expect_listing(list_records(s));

  // Overwrite every property byte: the listing must not notice, the reader must.
  for (const auto &r : expected) {
    // Skips the size (4), the control id (1), the name's count and zero byte (3), its text and the
    // class byte (1). For Form1 that is 93 + 14 = 107, the first property id.
    const std::size_t first = r.offset + 4 + 1 + 3 + r.name.size() + 1;
    // The end-of-properties byte, at 93 + 62 - 1 = 154 for Form1, stays as it is because std::fill
    // stops before it. The listing checks that a record closes with this byte, so overwriting it
    // would make the listing fail too.
    const std::size_t end_byte = r.offset + r.size - 1;
    std::fill(s.begin() + static_cast<std::ptrdiff_t>(first),
              s.begin() + static_cast<std::ptrdiff_t>(end_byte), 0xEE);
  }
  expect_listing(list_records(s));
  EXPECT_THROW(read_window_description(s), FormatError);
}

// ---- a small stream and its broken forms -------------------------------------

namespace {

// A small stream with named offsets: a form with two controls whose values hold
// the byte 0xFF (a four-byte value, a picture, a height of 255).
struct Fixture {
  Bytes bytes;
  std::map<std::string, std::size_t> at;

  // Stores the present end of the bytes, so it has to be called before the bytes it names are
  // added. The stored offsets do not move when the stream is later cut or extended, and using a
  // name again replaces its old offset.
  void mark(const std::string &name) { at[name] = bytes.size(); }
  void put(std::initializer_list<std::uint8_t> b) { bytes.insert(bytes.end(), b); }
  // Writes a 16-bit little-endian count, the characters and a zero byte that the count leaves out:
  // "ab" becomes 02 00 61 62 00. The count and the zero byte get names of their own so that cases
  // can damage either one.
  void text(const std::string &name, const std::string &s) {
    mark(name + " count");
    put({static_cast<std::uint8_t>(s.size()), static_cast<std::uint8_t>(s.size() >> 8)});
    bytes.insert(bytes.end(), s.begin(), s.end());
    mark(name + " zero");
    put({0});
  }
  // Reserves four bytes for a size not yet known and returns their offset. The result goes to
  // close_size once the last byte of the record is in place and before the marker behind it is
  // added.
  std::size_t open_size(const std::string &name) {
    mark(name);
    put({0, 0, 0, 0});
    return bytes.size() - 4;
  }
  // The size includes its own field: a record that starts at 93 and ends before 109 stores 16.
  void close_size(std::size_t at_) {
    set_u32(bytes, at_, static_cast<std::uint32_t>(bytes.size() - at_));
  }
  // After a change of length: the body size covers the stream again.
  void fix_body_size() {
    set_u32(bytes, at.at("body size"), static_cast<std::uint32_t>(bytes.size() - 89));
  }
};

// Builds a valid stream of 166 bytes: 89 of header, the body size at 89, the form at 93 with size
// 16, the box at 110 with size 22 and the label at 133 with size 31. The body size is closed last,
// because it covers the records and all markers: 166 - 89 = 77.
Fixture small_stream() {
  Fixture f;
  f.mark("signature");
  f.put({0xFF, 0xCC, 0x31, 0x00});
  f.mark("header byte");
  f.put({3});
  f.bytes.insert(f.bytes.end(), 16, 0x11);
  f.bytes.insert(f.bytes.end(), 16, 0x22);
  f.mark("form class id");
  f.bytes.insert(f.bytes.end(), kFormClassIdBytes.begin(), kFormClassIdBytes.end());
  f.mark("filler");
  f.bytes.insert(f.bytes.end(), 36, 0);
  const std::size_t body = f.open_size("body size");

  const std::size_t form = f.open_size("form");
  f.mark("form control id");
  f.put({0});
  f.text("form name", "F");
  f.mark("form class");
  // Class byte, property 0x23 and its four value bytes. The real end byte comes after them, at
  // 108, so a reader that took the first 0xFF at 104 for the end would fail.
  f.put({0x0D, 0x23, 0xFF, 0xFF, 0xFF, 0xFF});
  f.mark("form end");
  f.put({0xFF});
  f.close_size(form);
  f.mark("children-begin");
  f.put({0x01});

  const std::size_t box = f.open_size("box");
  f.mark("box control id");
  f.put({5});
  f.text("box name", "P");
  f.mark("box class");
  f.put({0x00, 0x03});
  f.mark("picture length");
  f.put({3, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  f.mark("box tab index id");
  // Property 0x12 with the 16-bit value 255, then the end-of-properties byte.
  f.put({0x12, 0xFF, 0x00, 0xFF});
  f.close_size(box);
  f.mark("next-sibling");
  f.put({0x03});

  const std::size_t label = f.open_size("label");
  f.mark("label control id");
  f.put({7});
  f.text("label name", "L");
  f.mark("label class");
  // The first 0x01 is the class byte, the second the id of the caption property whose text
  // follows.
  f.put({0x01, 0x01});
  f.text("label caption", "ab");
  f.mark("label colour id");
  f.put({0x03, 0x0F, 0x00, 0x00, 0x80});
  f.mark("label position id");
  f.put({0x05, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0xFF, 0x00});
  f.mark("label end");
  f.put({0xFF});
  f.close_size(label);
  f.mark("end-of-children");
  f.put({0x02});
  f.mark("end-of-form");
  f.put({0x04});
  f.close_size(body);
  return f;
}

// Builds by hand the tree that reading small_stream should give. The picture is a view of three
// bytes at picture_at, so the stream passed in has to outlive the returned tree.
WindowDescription small_tree(const Bytes &stream, std::size_t picture_at) {
  WindowDescription d;
  d.form_id.fill(0x11);
  d.second_id.fill(0x22);
  d.form = {0, "F", 0x0D, {{0x23, FourBytes{{0xFF, 0xFF, 0xFF, 0xFF}}}}};
  const PictureValue picture{std::span(stream).subspan(picture_at, 3), picture_at};
  d.children.push_back({5, "P", 0x00, {{0x03, picture}, {0x12, std::uint16_t{0xFF}}}});
  d.children.push_back({7,
                        "L",
                        0x01,
                        {{0x01, std::string("ab")},
                         {0x03, ColourValue{0x8000000F}},
                         {0x05, PositionRect{1, 2, 3, 255}}}});
  return d;
}

} // namespace

TEST(SmallStream, ReadsListsAndWritesBack) {
  const Fixture f = small_stream();
  const WindowDescription d = read_window_description(f.bytes);
  // The picture's bytes start behind its four-byte length: 121 + 4 = 125.
  EXPECT_EQ(d, small_tree(f.bytes, f.at.at("picture length") + 4));
  EXPECT_EQ(write_window_description(d), f.bytes);

  Coverage coverage(f.bytes.size());
  read_window_description(f.bytes, &coverage);
  expect_each_byte_met_once(coverage);

  const auto listing = list_records(f.bytes);
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].offset, f.at.at("form"));
  EXPECT_EQ(listing[1].offset, f.at.at("box"));
  EXPECT_EQ(listing[2].offset, f.at.at("label"));
  // A record reaches from its size field up to the marker behind it: 164 - 133 = 31.
  EXPECT_EQ(listing[2].size, f.at.at("end-of-children") - f.at.at("label"));
  EXPECT_EQ(listing[1].control_id, 5);
  EXPECT_EQ(listing[2].name, "L");
}

namespace {

struct Rejection {
  const char *at; // a named offset of the fixture
  std::ptrdiff_t delta;
  const char *rule; // a phrase of the rule
};

// One way to damage the small stream and what each of the two parsers must say about it. They may
// differ, because the reader walks the properties while the listing jumps from size to size.
struct BrokenCase {
  const char *what;
  std::function<void(Fixture &)> damage;
  Rejection reading;
  std::optional<Rejection> listing; // nullopt: the listing accepts the stream
};

// Broken in the header, sizes or markers: the listing rejects it as the reader does.
BrokenCase structural(const char *what, std::function<void(Fixture &)> damage, Rejection r) {
  return {what, std::move(damage), r, r};
}
// Broken inside the properties, which the listing steps over.
BrokenCase in_properties(const char *what, std::function<void(Fixture &)> damage, Rejection r) {
  return {what, std::move(damage), r, std::nullopt};
}

// The closure runs after this call has returned, so it captures by value; the name is kept as a
// pointer and must be a string that lives on, such as a literal.
std::function<void(Fixture &)> set_byte(const char *at, std::ptrdiff_t delta, std::uint8_t v) {
  return [=](Fixture &f) { f.bytes.at(f.at.at(at) + delta) = v; };
}
std::function<void(Fixture &)> add_to_size(const char *at, std::int64_t delta) {
  return [=](Fixture &f) {
    const std::size_t offset = f.at.at(at);
    // The sum is formed in 64 bits, so a negative delta lowers the size: 77 with -1 gives 76.
    set_u32(f.bytes, offset, static_cast<std::uint32_t>(u32_at(f.bytes, offset) + delta));
  };
}

// Turns a FormatError into a value that can be checked after the call. Any other exception passes
// through and fails the test that called it.
std::optional<FormatError> rejection_of(const std::function<void()> &read) {
  try {
    read();
  } catch (const FormatError &e) {
    return e;
  }
  return std::nullopt;
}

void expect_rejection(const char *by, const BrokenCase &c, const Fixture &f,
                      const std::optional<FormatError> &error, const Rejection &r) {
  // Fatal, because the lines below read the error, which is empty when the stream was accepted.
  ASSERT_TRUE(error.has_value()) << c.what << ": the " << by << " accepts it";
  // A negative delta counts back from the named offset: "label end" at 163 with -1 means 162.
  EXPECT_EQ(error->offset(), f.at.at(r.at) + r.delta)
      << c.what << " (" << by << "): " << error->what();
  EXPECT_NE(error->rule().find(r.rule), std::string::npos)
      << c.what << " (" << by << "): " << error->what();
}

} // namespace

TEST(SmallStream, BrokenStreamsAreRejectedWithOffsetAndRule) {
  // Where the parsers disagree, the last byte of the record decides. A form one byte too long ends
  // on the children-begin marker, which is no end byte, so the listing objects at 109 and the
  // reader at 108. With the label shortened by two, its last byte is the 0xFF of the height 255:
  // the listing takes the record as closed and fails at 162 on 0x00 instead of a marker, while the
  // reader finds that the rectangle at 155 needs eight bytes and has seven.
  const BrokenCase cases[] = {
      structural("another signature", set_byte("signature", 1, 0xCD),
                 {"signature", 0, "header signature"}),
      structural("another header byte", set_byte("header byte", 0, 2),
                 {"header byte", 0, "header byte must be 3"}),
      structural("another form class identifier", set_byte("form class id", 15, 0x94),
                 {"form class id", 0, "form class identifier"}),
      structural("nonzero header filler", set_byte("filler", 17, 1),
                 {"filler", 17, "header filler"}),
      structural("header cut short", [](Fixture &f) { f.bytes.resize(40); },
                 {"form class id", 0, "stream ends early"}),
      structural("body size one more", add_to_size("body size", 1),
                 {"body size", 0, "length less 89"}),
      structural("body size one less", add_to_size("body size", -1),
                 {"body size", 0, "length less 89"}),
      structural("record size past the end of the stream", add_to_size("label", 100),
                 {"label", 0, "passes the end of the stream"}),
      structural("record size below the least",
                 [](Fixture &f) { set_u32(f.bytes, f.at.at("form"), 9); },
                 {"form", 0, "below the least"}),
      {"record size one short",
       add_to_size("form", -1),
       {"form end", 0, "ends without an end-of-properties byte"},
       Rejection{"form end", 0, "expected the children-begin marker"}},
      {"record size one long",
       add_to_size("form", 1),
       {"form end", 0, "record size does not close"},
       Rejection{"children-begin", 0, "record size does not close"}},
      in_properties("end-of-properties byte ahead of the record's end",
                    set_byte("label position id", 0, 0xFF),
                    {"label position id", 0, "record size does not close"}),
      structural("class byte not in the table", set_byte("label class", 0, 0x07),
                 {"label class", 0, "not in the table of classes"}),
      structural("form record of a control class", set_byte("form class", 0, 0x01),
                 {"form class", 0, "form record's class byte"}),
      structural("child record of the class Form", set_byte("box class", 0, 0x0D),
                 {"box class", 0, "child record's class byte"}),
      structural("form control id not 0", set_byte("form control id", 0, 1),
                 {"form control id", 0, "control id must be 0"}),
      structural("control id used twice", set_byte("label control id", 0, 5),
                 {"label control id", 0, "already used by the record at"}),
      in_properties("a Form property in a Label record", set_byte("label position id", 0, 0x46),
                    {"label position id", 0, "not in the table of class 0x01"}),
      in_properties("property id repeated", set_byte("label position id", 0, 0x03),
                    {"label position id", 0, "does not rise"}),
      in_properties("property id falling", set_byte("label position id", 0, 0x01),
                    {"label position id", 0, "does not rise"}),
      in_properties("text length past its record",
                    [](Fixture &f) { set_u16(f.bytes, f.at.at("label caption count"), 200); },
                    {"label caption count", 0, "200 characters passes the end of the record"}),
      structural("name length past its record",
                 [](Fixture &f) { set_u16(f.bytes, f.at.at("form name count"), 100); },
                 {"form name count", 0, "record name of 100 characters passes the end"}),
      in_properties("text without its zero byte", set_byte("label caption zero", 0, 'x'),
                    {"label caption zero", 0, "zero byte"}),
      in_properties("picture length past its record",
                    [](Fixture &f) { set_u32(f.bytes, f.at.at("picture length"), 0xFFFFFFF0); },
                    {"picture length", 0, "picture value length 4294967280 passes the end"}),
      {"value past its record",
       add_to_size("label", -2),
       {"label position id", 1, "position rectangle passes the end"},
       Rejection{"label end", -1, "end-of-children marker 0x02, found 0x00"}},
      structural("another marker after the form record", set_byte("children-begin", 0, 0x03),
                 {"children-begin", 0, "children-begin marker"}),
      structural("another marker after a child record", set_byte("next-sibling", 0, 0x04),
                 {"next-sibling", 0, "next-sibling marker 0x03 or the end-of-children"}),
      structural("another end-of-form marker", set_byte("end-of-form", 0, 0x02),
                 {"end-of-form", 0, "end-of-form marker"}),
      structural("stream ends early",
                 [](Fixture &f) {
                   f.bytes.pop_back();
                   // Without this the body size would no longer equal the length less 89, and that
                   // rule could reject the stream before the missing marker is noticed.
                   f.fix_body_size();
                 },
                 {"end-of-form", 0, "stream ends early"}),
      structural("bytes after the end-of-form marker",
                 [](Fixture &f) {
                   f.bytes.push_back(0);
                   // Brings the body size in line with the longer stream, so that the extra byte
                   // itself is the only thing wrong, at 165 + 1.
                   f.fix_body_size();
                 },
                 {"end-of-form", 1, "follow the end-of-form marker"}),
  };
  for (const BrokenCase &c : cases) {
    // A new fixture for each case, so damage does not add up. Its named offsets date from before
    // the damage, and the expected positions are counted from them.
    Fixture f = small_stream();
    c.damage(f);
    const auto by_reader = rejection_of([&] { read_window_description(f.bytes); });
    expect_rejection("reader", c, f, by_reader, c.reading);
    const auto by_listing = rejection_of([&] { list_records(f.bytes); });
    // An empty listing rejection means the listing must accept the stream. The message on that
    // branch reads the error only when the check fails, which is when there is one.
    if (c.listing)
      expect_rejection("listing", c, f, by_listing, *c.listing);
    else
      EXPECT_FALSE(by_listing.has_value())
          << c.what << ": the listing reads a property: " << by_listing->what();
  }
}

// ---- writing -------------------------------------------------------------------

TEST(Writer, SizesFollowTheTree) {
  const Fixture f = small_stream();
  // Declared outside the loop because the tree only views these bytes and they must still exist
  // when it is written and compared. At 70'000 the length no longer fits in 16 bits.
  const Bytes big_picture(70'000, 0xFF);
  const struct {
    const char *what;
    std::function<void(WindowDescription &)> edit;
  } edits[] = {
      {"longer caption",
       [](WindowDescription &d) { d.children[1].properties[0].value = std::string(300, 'c'); }},
      {"empty name", [](WindowDescription &d) { d.children[0].name.clear(); }},
      {"larger picture",
       [&](WindowDescription &d) {
         d.children[0].properties[0].value = PictureValue{big_picture, 0};
       }},
      {"empty picture",
       [](WindowDescription &d) { d.children[0].properties[0].value = PictureValue{}; }},
      {"a property added",
       [](WindowDescription &d) {
         // Id 0x14 is above the label's last id, 0x05, so the ids still rise.
         d.children[1].properties.push_back({0x14, std::uint8_t{2}});
       }},
      {"a third child",
       [](WindowDescription &d) {
         // Control id 9 is free, as the form has 0 and the children 5 and 7.
         d.children.push_back({9, "L2", 0x01, {{0x12, std::uint16_t{4}}}});
       }},
      {"one child", [](WindowDescription &d) { d.children.pop_back(); }},
  };
  for (const auto &e : edits) {
    WindowDescription d = read_window_description(f.bytes);
    e.edit(d);
    const Bytes written = write_window_description(d);
    // The comparison runs inside the callback, so a stream the reader rejects is reported with the
    // name of the edit instead of ending the test through an exception.
    const auto read_back = rejection_of([&] { EXPECT_EQ(read_window_description(written), d); });
    EXPECT_FALSE(read_back.has_value()) << e.what << ": " << read_back->what();
    const auto listing = list_records(written);
    ASSERT_EQ(listing.size(), 1 + d.children.size()) << e.what;
  }
}

// The writer reports a tree it cannot store as std::invalid_argument, with a reason and no stream
// offset. Each case breaks one rule in a newly read tree, with edits at the limit where there is
// one: 65'536 characters are one more than a 16-bit count can hold.
TEST(Writer, RejectsTreesTheFormatCannotHold) {
  const Fixture f = small_stream();
  const struct {
    const char *what;
    std::function<void(WindowDescription &)> edit;
    const char *reason;
  } cases[] = {
      {"class byte not in the table", [](WindowDescription &d) { d.children[0].class_byte = 7; },
       "not in the table of classes"},
      {"a child of the class Form", [](WindowDescription &d) { d.children[0].class_byte = 0x0D; },
       "a child must be a control"},
      {"a form of a control class", [](WindowDescription &d) { d.form.class_byte = 0x01; },
       "the form record must be a Form"},
      {"property id not in its class's table",
       [](WindowDescription &d) { d.form.properties[0].id = 0x05; }, "not in its class's table"},
      {"property ids not rising",
       [](WindowDescription &d) {
         // Puts id 0x03 ahead of 0x01; both belong to the label's class, so only their order is
         // wrong.
         std::swap(d.children[1].properties[0], d.children[1].properties[1]);
       },
       "does not rise"},
      {"value of another kind",
       [](WindowDescription &d) { d.children[1].properties[1].value = std::uint8_t{1}; },
       "another kind"},
      {"no child", [](WindowDescription &d) { d.children.clear(); }, "without controls"},
      {"text too long for its count",
       [](WindowDescription &d) { d.children[1].properties[0].value = std::string(65'536, 'x'); },
       "16-bit count"},
      {"form control id not 0", [](WindowDescription &d) { d.form.control_id = 1; },
       "control id must be 0"},
      {"control id used twice", [](WindowDescription &d) { d.children[1].control_id = 5; },
       "used twice"},
      {"another form class identifier", [](WindowDescription &d) { d.form_class_id[0] ^= 1; },
       "form class identifier"},
  };
  for (const auto &c : cases) {
    WindowDescription d = read_window_description(f.bytes);
    c.edit(d);
    try {
      write_window_description(d);
      // Reached only when the writer accepted the tree, since a rejection jumps straight to the
      // handler.
      ADD_FAILURE() << c.what << ": written";
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}
