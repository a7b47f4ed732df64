/*
 * Reads the screen's pixels per logical inch and uses them to turn rectangles stored in twips into
 * pixel rectangles.
 */
#include "formsrt/screen_resolution.h"

#include "formats/twips.h"

namespace formsrt {

ScreenResolution screen_resolution() {
  HDC screen = GetDC(nullptr);
  const ScreenResolution resolution = {GetDeviceCaps(screen, LOGPIXELSX),
                                       GetDeviceCaps(screen, LOGPIXELSY)};
  ReleaseDC(nullptr, screen);
  return resolution;
}

RECT pixel_rect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height,
                ScreenResolution resolution) {
  using tavimore::formats::twips_to_pixels;
  const int x = twips_to_pixels(left, resolution.x);
  const int y = twips_to_pixels(top, resolution.y);
  // Width and height are converted on their own, then added to the corner, so a control's pixel
  // size does not depend on its position.
  return {x, y, x + twips_to_pixels(width, resolution.x),
          y + twips_to_pixels(height, resolution.y)};
}

} // namespace formsrt
