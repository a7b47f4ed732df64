// The properties each class of the window description knows, with their kinds.
#include "formats/window_description.h"

namespace tavimore::formats {

namespace {

// The class and the id form the key together: Caption has one row under Form and another under
// Label, and an id found for one class says nothing about the other.
struct PropertyKindEntry {
  ClassByte class_byte;
  std::uint8_t id;
  ValueKind kind;
};

// The lookup takes the first match, so a second row for the same pair would have no effect.
constexpr PropertyKindEntry kPropertyKinds[] = {
    {ClassByte::Form, form_property::Caption, ValueKind::Text},
    {ClassByte::Form, form_property::Prop19, ValueKind::FourBytes},
    {ClassByte::Form, form_property::Prop23, ValueKind::FourBytes},
    {ClassByte::Form, form_property::Prop24, ValueKind::Text},
    {ClassByte::Form, form_property::ClientRect, ValueKind::ClientRect},
    {ClassByte::Form, form_property::StartUpPosition, ValueKind::Byte},
    {ClassByte::PictureBox, picture_box_property::Picture, ValueKind::Picture},
    {ClassByte::PictureBox, picture_box_property::Position, ValueKind::PositionRect},
    {ClassByte::PictureBox, picture_box_property::TabIndex, ValueKind::Word},
    {ClassByte::PictureBox, picture_box_property::Prop1A, ValueKind::FourBytes},
    {ClassByte::Label, label_property::Caption, ValueKind::Text},
    {ClassByte::Label, label_property::BackColor, ValueKind::Colour},
    {ClassByte::Label, label_property::Position, ValueKind::PositionRect},
    {ClassByte::Label, label_property::TabIndex, ValueKind::Word},
    {ClassByte::Label, label_property::Alignment, ValueKind::Byte},
};

} // namespace

// Takes the raw class byte, so a value that names no ClassByte can be asked about too and matches
// no row. An unknown pair gives nullopt, not an exception, which leaves the caller to decide.
std::optional<ValueKind> property_kind(std::uint8_t class_byte, std::uint8_t id) {
  for (const auto &entry : kPropertyKinds)
    if (static_cast<std::uint8_t>(entry.class_byte) == class_byte && entry.id == id)
      return entry.kind;
  return std::nullopt;
}

} // namespace tavimore::formats
