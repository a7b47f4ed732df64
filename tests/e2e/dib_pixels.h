// 32-bit top-down device-independent bitmaps, the form in which screen and file pixels are
// read for comparison.
#pragma once

#include <windows.h>

namespace tavimore::e2e {

inline BITMAPINFO top_down_32_bit_format(int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

// A pixel of such a bitmap holds 0x00RRGGBB; a COLORREF holds 0x00BBGGRR.
inline COLORREF colour_of_dib_pixel(DWORD pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

} // namespace tavimore::e2e
