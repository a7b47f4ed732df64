/*
 * Decodes the banner file into top-down rows of COLORREFs. Size and pixels are stored only after
 * every row has been read, so a failure at either step returns an empty picture.
 */
#include "tests/e2e/banner_picture.h"

#include "tests/e2e/dib_pixels.h"

namespace tavimore::e2e {

BannerPicture BannerPicture::load() {
  BannerPicture banner;
  auto *bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, TAVIMORE_BANNER_BMP, IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap)
    return banner;
  BITMAP shape{};
  GetObjectW(bitmap, sizeof shape, &shape);
  // The negative height in this format makes GetDIBits deliver the top row first, which the index
  // y * width_ + x in at() relies on.
  BITMAPINFO format = top_down_32_bit_format(shape.bmWidth, shape.bmHeight);
  std::vector<DWORD> rgb(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  const int rows =
      GetDIBits(screen, bitmap, 0, shape.bmHeight, rgb.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  if (rows != shape.bmHeight)
    return banner;
  banner.width_ = shape.bmWidth;
  banner.height_ = shape.bmHeight;
  banner.pixels_.reserve(rgb.size());
  for (DWORD pixel : rgb)
    banner.pixels_.push_back(colour_of_dib_pixel(pixel));
  return banner;
}

} // namespace tavimore::e2e
