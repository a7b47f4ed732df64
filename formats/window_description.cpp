// Reading, listing and writing the window description stream.
#include "formats/window_description.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"

namespace tavimore::formats {

namespace {

constexpr std::uint8_t kHeaderByte = 3; // the number of identifiers that follow
constexpr std::size_t kHeaderFillerSize = 36;
constexpr std::size_t kRecordSizeWidth = 4;
// Size field, control id, an empty name (count and zero byte), class byte, end byte.
constexpr std::uint32_t kLeastRecordSize = 10;
constexpr std::uint8_t kFormControlId = 0;

// Shows the low eight bits as two digits, so 13 becomes "0x0D"; higher bits of a larger value
// would be dropped.
std::string hex(unsigned value) {
  constexpr char digits[] = "0123456789ABCDEF";
  std::string out = "0x";
  out += digits[value >> 4 & 0xF];
  out += digits[value & 0xF];
  return out;
}

// A bounds-checked cursor that tells the visitor of every field it consumes. A
// cursor over one record reports a read past the record's end as the record's
// fault, naming the record's size and first byte.
class FieldCursor {
public:
  // Stands in for a record offset when the cursor covers the whole stream; within_record tests for
  // it to choose the wording of a fault.
  static constexpr std::size_t kWholeStream = std::numeric_limits<std::size_t>::max();

  // The base is where these bytes start in the stream. A cursor carved out of another therefore
  // still reports stream positions, both to the visitor and in faults.
  FieldCursor(std::span<const std::uint8_t> bytes, std::size_t base, FieldVisitor *visitor,
              std::size_t record_offset = kWholeStream)
      : reader_(bytes, base), visitor_(visitor), record_offset_(record_offset) {}

  std::size_t offset() const { return reader_.offset(); }
  std::size_t remaining() const { return reader_.remaining(); }
  bool at_end() const { return reader_.at_end(); }
  bool within_record() const { return record_offset_ != kWholeStream; }

  std::span<const std::uint8_t> take(std::size_t n, const char *what) {
    // Noted before the read moves the cursor, and the bounds are tested here rather than left to
    // the reader so that the message can name the record. The visitor may be null, and hears of a
    // field only after the read has succeeded.
    const std::size_t at = offset();
    if (n > remaining())
      fail(at, std::string(what) + passes_end(n));
    const auto bytes = reader_.take(n, what);
    if (visitor_)
      visitor_->field(at, n, what);
    return bytes;
  }
  std::uint8_t u8(const char *what) { return take(1, what)[0]; }
  // The take reports the field and checks the bounds; the temporary reader only decodes the two
  // bytes it is given, so it cannot run short.
  std::uint16_t u16(const char *what) { return ByteReader(take(2, what)).u16(what); }
  std::uint32_t u32(const char *what) { return ByteReader(take(4, what)).u32(what); }

  // Steps over n bytes without reading them: no field is met.
  void skip(std::size_t n, const char *what) {
    if (n > remaining())
      fail(offset(), std::string(what) + passes_end(n));
    reader_.skip(n, what);
  }

  // A cursor over the next n bytes, which this one steps over.
  FieldCursor carve_record(std::size_t n, std::size_t record_offset) {
    const std::size_t at = offset();
    // Goes to the reader directly, not through this class's take, so the visitor is not told of
    // the record as one field. It hears of the fields inside as the carved cursor reads them. The
    // caller checks n against the stream first, to report a bad size in its own words.
    const auto bytes = reader_.take(n, "record");
    return FieldCursor(bytes, at, visitor_, record_offset);
  }

  // What passing the end of this cursor's bytes breaks, after the field's name.
  std::string passes_end(std::size_t needed) const {
    if (!within_record())
      return ": stream ends early (" + std::to_string(needed) + " bytes needed, " +
             std::to_string(remaining()) + " left)";
    return " passes the end of " + record_named();
  }
  std::string record_named() const {
    return "the record at " + std::to_string(record_offset_) + " (record size " +
           std::to_string(record_size()) + ")";
  }

  [[noreturn]] void fail(std::size_t at, const std::string &rule) const { reader_.fail(at, rule); }

private:
  // The end of the bytes less the record's start, which stays the same as the cursor moves. A
  // record of 30 bytes at 100 is carved from 104 with 26 left: 104 + 26 - 100 = 30, the size field
  // included. It has meaning only for a cursor within a record.
  std::size_t record_size() const { return offset() + remaining() - record_offset_; }

  ByteReader reader_;
  FieldVisitor *visitor_;
  std::size_t record_offset_;
};

// ---- header ----------------------------------------------------------------

Guid read_guid(FieldCursor &r, const char *what) {
  const auto bytes = r.take(16, what);
  Guid id;
  std::copy(bytes.begin(), bytes.end(), id.begin());
  return id;
}

void read_header(FieldCursor &r, WindowDescription &description) {
  // Each check keeps the offset from before its read, since the cursor has moved on by the time a
  // fault is found and the message should point at the field's start.
  const std::size_t signature_at = r.offset();
  const auto signature = r.take(kHeaderSignature.size(), "header signature");
  if (!std::equal(signature.begin(), signature.end(), kHeaderSignature.begin()))
    r.fail(signature_at, "header signature must be FF CC 31 00");
  const std::size_t header_byte_at = r.offset();
  const std::uint8_t header_byte = r.u8("header byte");
  if (header_byte != kHeaderByte)
    r.fail(header_byte_at, "header byte must be " + std::to_string(kHeaderByte) +
                               ", the number of identifiers, found " + std::to_string(header_byte));
  description.form_id = read_guid(r, "form identifier");
  description.second_id = read_guid(r, "second identifier");
  const std::size_t class_id_at = r.offset();
  description.form_class_id = read_guid(r, "form class identifier");
  if (description.form_class_id != kFormClassId)
    r.fail(class_id_at, "form class identifier must be the class identifier of forms");
  const std::size_t filler_at = r.offset();
  const auto filler = r.take(kHeaderFillerSize, "header filler");
  // Tested byte by byte so that the fault points at the first byte that is not zero, not at the
  // start of the filler.
  for (std::size_t i = 0; i < filler.size(); ++i)
    if (filler[i] != 0)
      r.fail(filler_at + i,
             "header filler must be " + std::to_string(kHeaderFillerSize) + " zero bytes");
}

// Needs the length of the whole stream, which the caller passes, because the cursor has already
// moved past the header.
void read_body_size(FieldCursor &r, std::size_t stream_length) {
  const std::size_t at = r.offset();
  const std::uint32_t body_size = r.u32("body size");
  if (body_size != stream_length - kHeaderSize)
    r.fail(at, "body size " + std::to_string(body_size) + " must equal the stream's length less " +
                   std::to_string(kHeaderSize) + " (" +
                   std::to_string(stream_length - kHeaderSize) + ")");
}

// ---- records -----------------------------------------------------------------

bool known_class(std::uint8_t class_byte) {
  // A byte that matches no case falls through to false. With no default case, compilers that warn
  // of unhandled enumerators will point here when a class is added.
  switch (static_cast<ClassByte>(class_byte)) {
  case ClassByte::PictureBox:
  case ClassByte::Label:
  case ClassByte::Form:
    return true;
  }
  return false;
}

enum class RecordRole { Form, Child };

// The form record is of the class Form, each child of a control class.
bool class_fits_role(std::uint8_t class_byte, RecordRole role) {
  const bool is_form = class_byte == static_cast<std::uint8_t>(ClassByte::Form);
  // Compares two truths: a form role needs the form class and a child role needs any other. An
  // unknown byte would pass as a child, so callers test known_class first.
  return (role == RecordRole::Form) == is_form;
}

// The form record's control id is 0.
bool control_id_fits_role(std::uint8_t control_id, RecordRole role) {
  // A child with id 0 passes here but is still refused, because the form record has claimed 0 by
  // then and the child's claim finds it taken.
  return role == RecordRole::Child || control_id == kFormControlId;
}

// The control ids of a form, each held by one record.
class ControlIds {
public:
  // The record that holds `id` already; nullopt when `record` claims it now.
  std::optional<std::size_t> claim(std::uint8_t id, std::size_t record) {
    // Stored one higher than the record given, so that the array's initial zeros mean unused even
    // though a record may be numbered 0. The reader passes stream offsets and the writer passes
    // positions, with the form as 0; a form claimed as 0 is stored as 1 and handed back as 0.
    std::size_t &owner = owners_[id];
    if (owner != 0)
      return owner - 1;
    owner = record + 1;
    return std::nullopt;
  }

private:
  std::array<std::size_t, 256> owners_{}; // record + 1; 0 while unused
};

// Property ids rise within a record.
class RisingIds {
public:
  // True, and `id` becomes the last, when it rises above the last.
  bool admit(std::uint8_t id) {
    // The first id is admitted whatever it is. An equal id is refused too, so this also rules out
    // duplicates, and a refusal leaves the last id as it was.
    if (last_ && id <= *last_)
      return false;
    last_ = id;
    return true;
  }
  // Valid only once an id has been admitted. A refusal implies that, so a caller may use this to
  // word the fault.
  std::uint8_t last() const { return *last_; }

private:
  std::optional<std::uint8_t> last_;
};

// The fields of a record ahead of its properties.
struct RecordHead {
  std::size_t offset = 0;
  // Counts the whole record, these four bytes included.
  std::uint32_t size = 0;
  // Kept, like the class byte's offset, because the checks run after the head is read and must
  // still point at the byte at fault.
  std::size_t control_id_offset = 0;
  std::uint8_t control_id = 0;
  std::string name;
  std::size_t class_byte_offset = 0;
  std::uint8_t class_byte = 0;
};

std::string read_text(FieldCursor &r, const char *what) {
  const std::size_t count_at = r.offset();
  const std::uint16_t count = r.u16(what);
  // The stored count leaves out the closing zero byte, so "Form1" takes 8 bytes: a count of 5,
  // five characters and the zero. Testing for all of them at once puts the fault at the count,
  // which is what is wrong, rather than at the characters.
  if (std::size_t{count} + 1 > r.remaining())
    r.fail(count_at, std::string(what) + " of " + std::to_string(count) + " characters" +
                         r.passes_end(std::size_t{count} + 1));
  const auto characters = r.take(count, what);
  const std::size_t zero_at = r.offset();
  if (r.u8(what) != 0)
    r.fail(zero_at, std::string(what) + " must end in a zero byte after its " +
                        std::to_string(count) + " characters");
  return std::string(characters.begin(), characters.end());
}

// A record whose size and head are read, with a cursor over the rest of it: its
// properties and end-of-properties byte.
struct OpenRecord {
  RecordHead head;
  FieldCursor properties;
};

OpenRecord open_record(FieldCursor &stream) {
  RecordHead head;
  head.offset = stream.offset();
  head.size = stream.u32("record size");
  // Must come before the subtraction below: a size of 3 less 4 would wrap to 4294967295 in
  // unsigned arithmetic.
  if (head.size < kLeastRecordSize)
    stream.fail(head.offset, "record size " + std::to_string(head.size) + " is below the least, " +
                                 std::to_string(kLeastRecordSize));
  if (head.size - kRecordSizeWidth > stream.remaining())
    stream.fail(head.offset,
                "record size " + std::to_string(head.size) + " passes the end of the stream");
  // From here the stream cursor stands just after the record, ready for the marker that follows,
  // however much of the record is read through the carved cursor. A name too long for the record
  // is then reported as the record's fault.
  FieldCursor rest = stream.carve_record(head.size - kRecordSizeWidth, head.offset);
  head.control_id_offset = rest.offset();
  head.control_id = rest.u8("control id");
  head.name = read_text(rest, "record name");
  head.class_byte_offset = rest.offset();
  head.class_byte = rest.u8("class byte");
  return {std::move(head), rest};
}

void check_class(const FieldCursor &r, const RecordHead &head, RecordRole role) {
  const std::uint8_t c = head.class_byte;
  // Tested before the role, as the role test takes any class other than Form for a control.
  if (!known_class(c))
    r.fail(head.class_byte_offset, "class byte " + hex(c) + " is not in the table of classes");
  if (!class_fits_role(c, role))
    r.fail(head.class_byte_offset,
           role == RecordRole::Form
               ? "the form record's class byte must be 0x0D (Form), found " + hex(c)
               : "a child record's class byte must name a control class");
}

void check_control_id(const FieldCursor &r, const RecordHead &head, RecordRole role,
                      ControlIds &ids) {
  if (!control_id_fits_role(head.control_id, role))
    r.fail(head.control_id_offset,
           "the form record's control id must be 0, found " + std::to_string(head.control_id));
  // The form record makes its claim here too, which is what keeps its id from the children. The
  // head's offset serves as the record's number, so a clash can name the earlier record by its
  // place in the stream.
  if (const auto owner = ids.claim(head.control_id, head.offset))
    r.fail(head.control_id_offset, "control id " + std::to_string(head.control_id) +
                                       " is already used by the record at " +
                                       std::to_string(*owner));
}

[[noreturn]] void fail_without_end_byte(const FieldCursor &r) {
  r.fail(r.offset(), "record size does not close: " + r.record_named() +
                         " ends without an end-of-properties byte");
}

// Checks that the byte just read, at `at`, is the record's last.
void close_record(const FieldCursor &r, std::size_t at) {
  // The cursor must be exhausted right after the end byte. For a record of 30 bytes at 100 the
  // last byte is at 129, so an end byte at 120 is refused, with both positions in the message.
  if (!r.at_end())
    r.fail(at, "record size does not close: end-of-properties byte at " + std::to_string(at) +
                   ", but " + r.record_named() + " ends at " +
                   std::to_string(r.offset() + r.remaining() - 1));
}

// ---- property values ---------------------------------------------------------

FourBytes read_four_bytes(FieldCursor &r) {
  const auto bytes = r.take(4, "four bytes");
  FourBytes value;
  std::copy(bytes.begin(), bytes.end(), value.bytes.begin());
  return value;
}

ClientRect read_client_rect(FieldCursor &r) {
  // Taken as one piece, so the visitor hears of a single 16-byte field and not of four numbers.
  // The braces below matter: a braced list is evaluated left to right, and each call moves the
  // reader on to the next number.
  ByteReader numbers(r.take(16, "client rectangle"));
  return {numbers.i32("left"), numbers.i32("top"), numbers.i32("width"), numbers.i32("height")};
}

PositionRect read_position_rect(FieldCursor &r) {
  // As for the client rectangle, but with four signed 16-bit numbers in 8 bytes.
  ByteReader numbers(r.take(8, "position rectangle"));
  return {numbers.i16("left"), numbers.i16("top"), numbers.i16("width"), numbers.i16("height")};
}

PictureValue read_picture(FieldCursor &r) {
  const std::size_t length_at = r.offset();
  const std::uint32_t length = r.u32("picture value length");
  // Tested before the stream is taken, so that the fault points at the length field and not at the
  // bytes after it.
  if (length > r.remaining())
    r.fail(length_at, "picture value length " + std::to_string(length) + r.passes_end(length));
  const std::size_t stream_at = r.offset();
  return {r.take(length, "picture stream"), stream_at};
}

// The type returned in each case selects the alternative that PropertyValue holds. check_writable
// compares that alternative's index with the kind's number, so the order of ValueKind and that of
// the alternatives must stay the same.
PropertyValue read_value(FieldCursor &r, ValueKind kind) {
  switch (kind) {
  case ValueKind::Text:
    return read_text(r, "text value");
  case ValueKind::Byte:
    return r.u8("8-bit number");
  case ValueKind::Word:
    return r.u16("16-bit number");
  case ValueKind::Colour:
    return ColourValue{r.u32("colour value")};
  case ValueKind::FourBytes:
    return read_four_bytes(r);
  case ValueKind::ClientRect:
    return read_client_rect(r);
  case ValueKind::PositionRect:
    return read_position_rect(r);
  case ValueKind::Picture:
    return read_picture(r);
  }
  // Reached only if the kind is none of the enumerators above.
  throw std::logic_error("unhandled value kind");
}

// Reads property after property by kind until the end-of-properties byte stands
// where a property id is due; it must be the record's last byte.
std::vector<Property> read_properties(FieldCursor &r, std::uint8_t class_byte) {
  std::vector<Property> properties;
  RisingIds ids;
  for (;;) {
    const std::size_t at = r.offset();
    // Tested before the id is read, so that a record which runs out is reported as lacking its end
    // byte rather than as a property id past the end.
    if (r.at_end())
      fail_without_end_byte(r);
    const std::uint8_t id = r.u8("property id");
    // Handled ahead of the table lookup and the order check, so the end byte is not looked up or
    // admitted as a property id.
    if (id == kEndOfProperties) {
      close_record(r, at);
      return properties;
    }
    // A property is stored as its id and value, with no length for the pair. The kind is what
    // tells how far to read, so an id missing from the table cannot be skipped and ends the read.
    const auto kind = property_kind(class_byte, id);
    if (!kind)
      r.fail(at, "property id " + hex(id) + " is not in the table of class " + hex(class_byte));
    // After 0x01 and 0x05, a second 0x05 is refused here before its value is read, with 0x05 named
    // as the last id.
    if (!ids.admit(id))
      r.fail(at, "property id " + hex(id) + " does not rise above " + hex(ids.last()));
    properties.push_back({id, read_value(r, *kind)});
  }
}

// Steps over the properties to the record's last byte, which must end them.
void step_over_properties(FieldCursor &r) {
  // Keeps the subtraction below from wrapping at zero. A record of the least size, 10, whose name
  // has one character is used up by its head and arrives here with nothing left.
  if (r.at_end())
    fail_without_end_byte(r);
  // The ids and values passed over are not checked, and the visitor is not told of them; only the
  // last byte is examined.
  r.skip(r.remaining() - 1, "properties");
  const std::size_t at = r.offset();
  const std::uint8_t last = r.u8("end-of-properties byte");
  if (last != kEndOfProperties)
    r.fail(at, "record size does not close: the last byte of " + r.record_named() + " is " +
                   hex(last) + ", not the end-of-properties byte 0xFF");
}

// ---- the body ----------------------------------------------------------------

void expect_marker(FieldCursor &r, Marker marker, const char *what) {
  const std::size_t at = r.offset();
  const std::uint8_t found = r.u8(what);
  if (found != static_cast<std::uint8_t>(marker))
    r.fail(at, std::string("expected the ") + what + " " + hex(static_cast<std::uint8_t>(marker)) +
                   ", found " + hex(found));
}

// After a child record: true if another child follows.
bool read_sibling_marker(FieldCursor &r) {
  const std::size_t at = r.offset();
  const std::uint8_t found = r.u8("marker after a child record");
  if (found == static_cast<std::uint8_t>(Marker::NextSibling))
    return true;
  if (found == static_cast<std::uint8_t>(Marker::EndOfChildren))
    return false;
  r.fail(at, "expected the next-sibling marker 0x03 or the end-of-children marker 0x02, found " +
                 hex(found));
}

// Walks the header, the body size, the records and the markers. `on_record`
// gets each record's head and a cursor over its properties, which it consumes.
template <typename OnRecord>
WindowDescription walk(std::span<const std::uint8_t> stream, FieldVisitor *visitor,
                       OnRecord on_record) {
  FieldCursor r(stream, 0, visitor);
  WindowDescription description;
  read_header(r, description);
  read_body_size(r, stream.size());
  // One set for the whole walk, so that a clash is found between any two records, the form
  // included.
  ControlIds ids;
  // The class and control id are checked before the callback runs, so it can look up properties by
  // a class known to be in the table. The callback must read the properties to their end, because
  // nothing here looks at that cursor afterwards.
  const auto record = [&](RecordRole role) {
    OpenRecord open = open_record(r);
    check_class(r, open.head, role);
    check_control_id(r, open.head, role, ids);
    on_record(open.head, open.properties, role, description);
  };
  record(RecordRole::Form);
  expect_marker(r, Marker::ChildrenBegin, "children-begin marker");
  // A child is read before any sibling marker is looked for, so a form without children cannot be
  // read; the writer refuses one for the same reason.
  do
    record(RecordRole::Child);
  while (read_sibling_marker(r));
  expect_marker(r, Marker::EndOfForm, "end-of-form marker");
  if (!r.at_end())
    r.fail(r.offset(), std::to_string(r.remaining()) + " bytes follow the end-of-form marker");
  return description;
}

// ---- writing -----------------------------------------------------------------

[[noreturn]] void reject(const std::string &why) {
  // Faults in writing concern the caller's description and not a place in a stream, so they are
  // reported with a description of the value and no offset.
  throw std::invalid_argument(why);
}

void write_text(ByteWriter &w, const std::string &s) {
  // Without this a text of 65536 characters would be stored with a count of 0. A zero byte inside
  // the text is allowed, since the reader goes by the count and not by the first zero.
  if (s.size() > std::numeric_limits<std::uint16_t>::max())
    reject("a text of " + std::to_string(s.size()) + " characters does not fit its 16-bit count");
  w.u16(static_cast<std::uint16_t>(s.size()));
  for (const char c : s)
    w.u8(static_cast<std::uint8_t>(c));
  w.u8(0);
}

// Gathers the call operators of several lambdas into one object, so that std::visit picks a lambda
// by the type of the value held. An 8-bit value goes to the 8-bit lambda because an exact match
// beats a conversion. A type that no lambda accepts fails to compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

void write_value(ByteWriter &w, const PropertyValue &value) {
  std::visit(Overloaded{
                 [&](const std::string &s) { write_text(w, s); },
                 [&](std::uint8_t v) { w.u8(v); },
                 [&](std::uint16_t v) { w.u16(v); },
                 [&](ColourValue v) { w.u32(v.value); },
                 [&](const FourBytes &v) { w.append(v.bytes); },
                 [&](const ClientRect &v) {
                   // The order must match read_client_rect. The cast keeps the two's complement
                   // bits, so -1 is written as 0xFFFFFFFF and is read back as -1.
                   for (std::int32_t n : {v.left, v.top, v.width, v.height})
                     w.u32(static_cast<std::uint32_t>(n));
                 },
                 [&](const PositionRect &v) {
                   for (std::int16_t n : {v.left, v.top, v.width, v.height})
                     w.u16(static_cast<std::uint16_t>(n));
                 },
                 [&](const PictureValue &v) {
                   // The count below is cast to 32 bits, so a longer stream would be written with
                   // a length that does not match its bytes.
                   if (v.stream.size() > std::numeric_limits<std::uint32_t>::max())
                     reject("a picture stream does not fit its 32-bit value length");
                   w.u32(static_cast<std::uint32_t>(v.stream.size()));
                   w.append(v.stream);
                 },
             },
             value);
}

// Applies the reader's rules on class, role and rising ids before the record is written, so that a
// description the reader would refuse is not turned into bytes.
void check_writable(const Record &record, RecordRole role) {
  const std::string named = "record \"" + record.name + "\": ";
  if (!known_class(record.class_byte))
    reject(named + "class byte " + hex(record.class_byte) + " is not in the table of classes");
  if (!class_fits_role(record.class_byte, role))
    reject(named + (role == RecordRole::Form ? "the form record must be a Form"
                                             : "a child must be a control"));
  RisingIds ids;
  for (const Property &p : record.properties) {
    const auto kind = property_kind(record.class_byte, p.id);
    if (!kind)
      reject(named + "property id " + hex(p.id) + " is not in its class's table");
    if (!ids.admit(p.id))
      reject(named + "property id " + hex(p.id) + " does not rise");
    // The alternative's index is taken as the kind's number. A value of another kind would be
    // written at another width or layout, and the reader, which goes by the table, would lose its
    // place.
    if (p.value.index() != static_cast<std::size_t>(*kind))
      reject(named + "property " + hex(p.id) + " holds a value of another kind");
  }
}

void check_control_ids(const WindowDescription &d) {
  if (!control_id_fits_role(d.form.control_id, RecordRole::Form))
    reject("the form record's control id must be 0");
  ControlIds ids;
  // The result can be ignored, as nothing has been claimed yet. Children follow as 1, 2 and so on,
  // so a child with id 0 clashes with the form.
  ids.claim(d.form.control_id, 0);
  for (std::size_t i = 0; i < d.children.size(); ++i)
    if (ids.claim(d.children[i].control_id, i + 1))
      reject("control id " + std::to_string(d.children[i].control_id) + " is used twice");
}

// Feeds the writer's reserve and nothing else. It counts the pictures of the children, not those
// of the form record.
std::size_t picture_bytes(const WindowDescription &d) {
  std::size_t total = 0;
  for (const Record &child : d.children)
    for (const Property &p : child.properties)
      if (const auto *picture = std::get_if<PictureValue>(&p.value))
        total += picture->stream.size();
  return total;
}

void write_record(ByteWriter &w, const Record &record, RecordRole role) {
  check_writable(record, role);
  // The size is known only at the end, so its place is held here and filled in after the
  // end-of-properties byte, which it covers.
  const std::size_t size_at = w.open_size();
  w.u8(record.control_id);
  write_text(w, record.name);
  w.u8(record.class_byte);
  for (const Property &p : record.properties) {
    w.u8(p.id);
    write_value(w, p.value);
  }
  w.u8(kEndOfProperties);
  w.close_size(size_at);
}

} // namespace

// A linear search that gives nullptr when the id is absent. The pointer leads into the record's
// own vector, so it holds only until that vector is changed or destroyed.
const Property *Record::find(std::uint8_t id) const {
  for (const Property &p : properties)
    if (p.id == id)
      return &p;
  return nullptr;
}

WindowDescription read_window_description(std::span<const std::uint8_t> stream,
                                          FieldVisitor *visitor) {
  return walk(stream, visitor,
              [](const RecordHead &head, FieldCursor &properties, RecordRole role,
                 WindowDescription &description) {
                // The properties are read while the record is being built, so a fault in them
                // leaves the description without this record. Children are appended in stream
                // order.
                Record record{head.control_id, head.name, head.class_byte,
                              read_properties(properties, head.class_byte)};
                if (role == RecordRole::Form)
                  description.form = std::move(record);
                else
                  description.children.push_back(std::move(record));
              });
}

std::vector<RecordListing> list_records(std::span<const std::uint8_t> stream) {
  std::vector<RecordListing> listing;
  // The same walk as a full read, without a visitor, so the header, sizes, classes, control ids
  // and markers are held to the same rules. The description it returns is not needed, and the
  // form's record comes first in the list.
  walk(
      stream, nullptr,
      [&listing](const RecordHead &head, FieldCursor &properties, RecordRole, WindowDescription &) {
        step_over_properties(properties);
        listing.push_back({head.offset, head.size, head.control_id, head.name, head.class_byte});
      });
  return listing;
}

std::vector<std::uint8_t> write_window_description(const WindowDescription &d) {
  if (d.form_class_id != kFormClassId)
    reject("the form class identifier must be the class identifier of forms");
  if (d.children.empty())
    reject("a form without controls has no stored layout");
  // Clashes between records are checked once here, before any output; each record's own contents
  // are checked in write_record.
  check_control_ids(d);

  ByteWriter w;
  w.reserve(kHeaderSize + picture_bytes(d) + 1024);
  w.append(kHeaderSignature);
  w.u8(kHeaderByte);
  w.append(d.form_id);
  w.append(d.second_id);
  w.append(d.form_class_id);
  w.zeros(kHeaderFillerSize);

  // Opened after the header and closed after the end-of-form marker, so the body size spans all
  // the records and markers between.
  const std::size_t body_size_at = w.open_size();
  write_record(w, d.form, RecordRole::Form);
  w.u8(static_cast<std::uint8_t>(Marker::ChildrenBegin));
  for (std::size_t i = 0; i < d.children.size(); ++i) {
    // Written between children and not after the last: three children give two next-sibling
    // markers, then the end-of-children marker, which is the sequence the reader's loop expects.
    if (i > 0)
      w.u8(static_cast<std::uint8_t>(Marker::NextSibling));
    write_record(w, d.children[i], RecordRole::Child);
  }
  w.u8(static_cast<std::uint8_t>(Marker::EndOfChildren));
  w.u8(static_cast<std::uint8_t>(Marker::EndOfForm));
  w.close_size(body_size_at);
  return w.take();
}

} // namespace tavimore::formats
