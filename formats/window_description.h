// The stored window description: a header, the form record, one child record per
// control and the markers between them. Reading yields a tree whose picture
// values stay views into the source bytes; writing gives the stream back.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formats/format_error.h"

namespace tavimore::formats {

using Guid = std::array<std::uint8_t, 16>; // standard memory layout

inline constexpr std::array<std::uint8_t, 4> kHeaderSignature = {0xFF, 0xCC, 0x31, 0x00};
inline constexpr std::size_t kHeaderSize = 89;
inline constexpr Guid kFormClassId = {0x3A, 0x4F, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11,
                                      0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};

enum class ClassByte : std::uint8_t { PictureBox = 0x00, Label = 0x01, Form = 0x0D };

enum class Marker : std::uint8_t {
  ChildrenBegin = 0x01,
  EndOfChildren = 0x02,
  NextSibling = 0x03,
  EndOfForm = 0x04,
};
inline constexpr std::uint8_t kEndOfProperties = 0xFF;

enum class ValueKind { Text, Byte, Word, Colour, FourBytes, ClientRect, PositionRect, Picture };

// Property ids by class.
namespace form_property {
inline constexpr std::uint8_t Caption = 0x01, Prop19 = 0x19, Prop23 = 0x23, Prop24 = 0x24,
                              ClientRect = 0x35, StartUpPosition = 0x46;
}
namespace picture_box_property {
inline constexpr std::uint8_t Picture = 0x03, Position = 0x05, TabIndex = 0x12, Prop1A = 0x1A;
}
namespace label_property {
inline constexpr std::uint8_t Caption = 0x01, BackColor = 0x03, Position = 0x05, TabIndex = 0x12,
                              Alignment = 0x14;
}

// The kind of property `id` in a record of class `class_byte`; nullopt where the
// class's table has no such property.
std::optional<ValueKind> property_kind(std::uint8_t class_byte, std::uint8_t id);

struct ClientRect {
  std::int32_t left, top, width, height;
  bool operator==(const ClientRect &) const = default;
};
struct PositionRect {
  std::int16_t left, top, width, height;
  bool operator==(const PositionRect &) const = default;
};
struct ColourValue {
  std::uint32_t value;
  bool operator==(const ColourValue &) const = default;
};
struct FourBytes {
  std::array<std::uint8_t, 4> bytes;
  bool operator==(const FourBytes &) const = default;
};
// A picture value: the bytes its value length counts (the picture stream),
// a view into the stream it was read from.
struct PictureValue {
  std::span<const std::uint8_t> stream;
  std::size_t offset = 0; // offset of stream[0] in the window description
  bool operator==(const PictureValue &o) const {
    return stream.size() == o.stream.size() &&
           (stream.data() == o.stream.data() ||
            std::equal(stream.begin(), stream.end(), o.stream.begin()));
  }
};

// Alternative order follows ValueKind.
using PropertyValue = std::variant<std::string, std::uint8_t, std::uint16_t, ColourValue, FourBytes,
                                   ClientRect, PositionRect, PictureValue>;

struct Property {
  std::uint8_t id;
  PropertyValue value;
  bool operator==(const Property &) const = default;
};

struct Record {
  std::uint8_t control_id = 0;
  std::string name;
  std::uint8_t class_byte = 0;
  std::vector<Property> properties; // rising ids, in stored order
  bool operator==(const Record &) const = default;

  const Property *find(std::uint8_t id) const;
};

struct WindowDescription {
  Guid form_id{};
  Guid second_id{};
  Guid form_class_id = kFormClassId;
  Record form;
  std::vector<Record> children; // in stored order
  bool operator==(const WindowDescription &) const = default;
};

// Told of every field a reading consumes, in stream order.
class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  virtual void field(std::size_t offset, std::size_t width, std::string_view what) = 0;
};

// Reads a whole stream; throws FormatError with the offset and rule broken. The
// tree's picture values are views into `stream`, which must outlive them.
WindowDescription read_window_description(std::span<const std::uint8_t> stream,
                                          FieldVisitor *visitor = nullptr);

// One record found from the sizes and markers alone, no property read.
struct RecordListing {
  std::size_t offset; // of the record size field
  std::uint32_t size;
  std::uint8_t control_id;
  std::string name;
  std::uint8_t class_byte;
};
// Checks the header, the sizes and the markers; throws FormatError like the reader.
std::vector<RecordListing> list_records(std::span<const std::uint8_t> stream);

// Writes the stream of a tree; properties must stand in rising id order and be of
// their class's kinds (std::invalid_argument otherwise).
std::vector<std::uint8_t> write_window_description(const WindowDescription &description);

} // namespace tavimore::formats
