// Twips (1/1440 inch) to pixels at a logical resolution: the one rule for the
// form's client size and the controls' rectangles, rounding to the nearest pixel.
#pragma once

#include <cstdint>

namespace tavimore::formats {

inline constexpr int kTwipsPerInch = 1440;

constexpr int twips_to_pixels(std::int32_t twips, int dots_per_inch) {
  const std::int64_t scaled = static_cast<std::int64_t>(twips) * dots_per_inch;
  const std::int64_t half = kTwipsPerInch / 2;
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kTwipsPerInch
                                      : -((-scaled + half) / kTwipsPerInch));
}

static_assert(twips_to_pixels(4680, 96) == 312 && twips_to_pixels(3180, 96) == 212);
static_assert(twips_to_pixels(4680, 120) == 390 && twips_to_pixels(3180, 120) == 265);

} // namespace tavimore::formats
