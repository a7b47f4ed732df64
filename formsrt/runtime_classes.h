// The runtime's built-in classes as a program's records name them: class
// identifiers, the number of events, and so of event-table slots, of each, and the
// size of the form object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/window_description.h"
#include "formsrt/project_records.h"

namespace formsrt {

// A Guid from its 16 bytes in the standard memory layout.
constexpr Guid guid_from_bytes(const std::array<std::uint8_t, 16> &b) {
  Guid id{};
  id.data1 = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  id.data2 = static_cast<std::uint16_t>(b[4] | b[5] << 8);
  id.data3 = static_cast<std::uint16_t>(b[6] | b[7] << 8);
  for (std::size_t i = 0; i < 8; ++i)
    id.data4[i] = b[8 + i];
  return id;
}

inline bool same_guid(const Guid &a, const Guid &b) {
  return std::memcmp(&a, &b, sizeof(Guid)) == 0;
}

// The form class is the one a window description's header names.
inline constexpr Guid kFormClassId = guid_from_bytes(tavimore::formats::kFormClassId);
inline constexpr Guid kLabelClassId = {
    0x33AD4EDA, 0x6699, 0x11CF, {0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93}};
inline constexpr Guid kPictureBoxClassId = {
    0x33AD4ED2, 0x6699, 0x11CF, {0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93}};

inline constexpr std::size_t kFormEventCount = 31;
inline constexpr std::size_t kLabelEventCount = 18;
inline constexpr std::size_t kPictureBoxEventCount = 26;

// The size in bytes of the form object, whose address a form's procedures receive as
// the form reference; a program's form bookkeeping record gives it.
inline constexpr std::size_t kFormObjectSize = 72;

// The control id an event-source record gives the form itself, which is no control.
inline constexpr std::uint16_t kFormSourceId = 0xFFFF;

// The standard unknown interface, {00000000-0000-0000-C000-000000000046}.
inline constexpr Guid kUnknownInterfaceId = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

} // namespace formsrt
