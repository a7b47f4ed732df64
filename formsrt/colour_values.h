// Stored colour values: a plain RGB colour, or, with the top bit set, the system
// colour whose index stands in the low byte.
#pragma once

#include <windows.h>

#include <cstdint>

namespace formsrt {

// The system colour that stands in for an index naming no system colour.
inline constexpr int kFallbackSystemColour = COLOR_BTNFACE;

// A control's background where its record stores none: the button face.
inline constexpr std::uint32_t kDefaultBackColour = 0x80000000u | COLOR_BTNFACE;

// The colour `value` stands for now, looked up in the current system colours.
COLORREF colour_of(std::uint32_t value);

} // namespace formsrt
