// The screen's logical resolution and the conversion of stored twips to pixels at it.
#pragma once

#include <windows.h>

#include <cstdint>

namespace formsrt {

struct ScreenResolution {
  int x; // LOGPIXELSX: for lefts and widths
  int y; // LOGPIXELSY: for tops and heights
};

ScreenResolution screen_resolution();

// A rectangle stored as left, top, width and height in twips, in pixels.
RECT pixel_rect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                ScreenResolution resolution);

} // namespace formsrt
