// Stored colour values as the colours drawn: system colours looked up by the index in
// the low byte, plain values as RGB, an index naming no system colour as the fallback.
#include <gtest/gtest.h>

#include <windows.h>

#include "formsrt/colour_values.h"

namespace tavimore::testing {
namespace {

TEST(ColourValueTest, EachKindOfValueGivesItsColour) {
  struct Case {
    std::uint32_t value;
    COLORREF expected;
  };
  const Case cases[] = {
      {0x8000000B, GetSysColor(COLOR_INACTIVEBORDER)},
      {0x80000005, GetSysColor(COLOR_WINDOW)},
      {0x80000012, GetSysColor(COLOR_BTNTEXT)},
      {0x80000000, GetSysColor(COLOR_SCROLLBAR)},
      {0x00336699, RGB(0x99, 0x66, 0x33)},
      {0x00000000, RGB(0, 0, 0)},
      {0x00FFFFFF, RGB(0xFF, 0xFF, 0xFF)},
      {0x800000FF, GetSysColor(formsrt::kFallbackSystemColour)},
      {0x800000C8, GetSysColor(formsrt::kFallbackSystemColour)},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formsrt::colour_of(c.value), c.expected) << std::hex << c.value;
}

} // namespace
} // namespace tavimore::testing
