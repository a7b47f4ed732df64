// resources/banner.bmp as the system decodes it, for comparing with the screen.
#pragma once

#include <windows.h>

#include <vector>

namespace tavimore::e2e {

class BannerPicture {
public:
  // Reads the file the build names in TAVIMORE_BANNER_BMP; empty if it cannot be read.
  static BannerPicture load();

  bool empty() const { return pixels_.empty(); }
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const { return pixels_[y * width_ + x]; }

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

} // namespace tavimore::e2e
