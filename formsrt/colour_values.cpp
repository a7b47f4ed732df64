#include "formsrt/colour_values.h"

namespace formsrt {
namespace {

constexpr std::uint32_t kSystemColourFlag = 0x80000000u;

// The platform's own table decides which indexes name a system colour.
bool names_system_colour(int index) {
  return GetSysColorBrush(index) != nullptr;
}

} // namespace

COLORREF colour_of(std::uint32_t value) {
  if ((value & kSystemColourFlag) == 0)
    return static_cast<COLORREF>(value & 0x00FFFFFFu);
  const int index = static_cast<int>(value & 0xFFu);
  return GetSysColor(names_system_colour(index) ? index : kFallbackSystemColour);
}

} // namespace formsrt
