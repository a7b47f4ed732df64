// A label drawn into a bitmap: its rectangle filled with its background colour, its
// caption in the button-text colour placed by its alignment, nothing outside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "formsrt/colour_values.h"
#include "formsrt/label.h"

namespace tavimore::testing {
namespace {

namespace property = formats::label_property;

// Draws labels into a bitmap in memory and reads the pixels back. label_record builds the stored
// record that a Label is made from, and Canvas supplies a bitmap filled with a marker colour.
// After drawing, drawn_text finds how far the caption reaches, and untouched_outside counts the
// marker pixels left around the label. The tests compare margins and extents, not letter shapes,
// so they do not depend on exact glyphs.
constexpr formsrt::ScreenResolution k96Dpi = {96, 96};
constexpr int kCanvasWidth = 240, kCanvasHeight = 80;
constexpr COLORREF kUntouched = RGB(1, 2, 3);

formats::Record label_record(const std::string &caption, std::uint8_t alignment,
                             formats::PositionRect position) {
  return {3,
          "Label1",
          static_cast<std::uint8_t>(formats::ClassByte::Label),
          {{property::Caption, caption},
           {property::BackColor, formats::ColourValue{0x8000000B}},
           {property::Position, position},
           {property::Alignment, alignment}}};
}

// A 32-bit canvas filled with kUntouched that a label is drawn on.
class Canvas {
public:
  Canvas() {
    BITMAPINFO info{};
    // The negative height makes the first row the top one, so y * width + x finds a pixel. Rows of
    // 32-bit pixels need no padding.
    info.bmiHeader = {sizeof info.bmiHeader, kCanvasWidth, -kCanvasHeight, 1, 32, BI_RGB};
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits_),
                               nullptr, 0);
    dc_ = CreateCompatibleDC(nullptr);
    // The earlier bitmap is kept because it must be selected back before this one can be deleted.
    previous_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < kCanvasWidth * kCanvasHeight; ++i)
      bits_[i] = dib_value(kUntouched);
  }
  ~Canvas() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }
  COLORREF at(int x, int y) const {
    // GDI may hold drawing calls back in a batch; without the flush, the direct read could see old
    // pixels.
    GdiFlush();
    const std::uint32_t p = bits_[y * kCanvasWidth + x];
    return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
  }

private:
  // The bitmap keeps red in the higher byte, COLORREF in the lowest. RGB(1, 2, 3) is 0x030201 as a
  // COLORREF and 0x010203 in the bitmap.
  static std::uint32_t dib_value(COLORREF c) {
    return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  HBITMAP bitmap_;
  std::uint32_t *bits_ = nullptr;
  HDC dc_;
  HGDIOBJ previous_;
};

// Where the caption's pixels lie in the label, in the label's coordinates.
struct TextExtent {
  // The start values lie beyond any real pixel, so the first text pixel replaces them; a right or
  // bottom still at -1 means that no text was found.
  LONG left = 1 << 20, right = -1, bottom = -1;
  int stray = 0; // pixels neither background nor text
};

TextExtent drawn_text(const Canvas &canvas, const RECT &label) {
  const COLORREF background = formsrt::colour_of(0x8000000B);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  TextExtent extent;
  for (int y = label.top; y < label.bottom; ++y)
    for (int x = label.left; x < label.right; ++x) {
      const COLORREF c = canvas.at(x, y);
      // Only the exact text colour counts, so a blended edge pixel of smoothed text would be
      // stray.
      if (c == text) {
        extent.left = std::min(extent.left, x - label.left);
        extent.right = std::max(extent.right, x - label.left);
        extent.bottom = std::max(extent.bottom, y - label.top);
      } else if (c != background) {
        ++extent.stray;
      }
    }
  return extent;
}

// PtInRect leaves out the right and bottom edges, which matches a label of 81 x 17 pixels covering
// exactly 1377.
int untouched_outside(const Canvas &canvas, const RECT &label) {
  int count = 0;
  for (int y = 0; y < kCanvasHeight; ++y)
    for (int x = 0; x < kCanvasWidth; ++x)
      if (!PtInRect(&label, POINT{x, y}) && canvas.at(x, y) == kUntouched)
        ++count;
  return count;
}

TEST(LabelDrawingTest, AlignmentPlacesTheCaptionOverTheFilledRectangleOnly) {
  struct Case {
    std::uint8_t alignment;
    const char *name;
  };
  // At 96 dots an inch a pixel is 15 twips, so 1215 twips are 81 pixels.
  const formats::PositionRect position = {300, 150, 1215, 255}; // 20, 10, 81 x 17 pixels
  for (const Case c : {Case{0, "left"}, Case{1, "right"}, Case{2, "centre"}}) {
    SCOPED_TRACE(c.name);
    const formsrt::Label label(label_record("Version 1.0.0", c.alignment, position), k96Dpi);
    const RECT &r = label.rect();
    ASSERT_EQ(r.left, 20);
    ASSERT_EQ(r.top, 10);
    ASSERT_EQ(r.right - r.left, 81);
    Canvas canvas;
    label.draw(canvas.dc());
    EXPECT_EQ(untouched_outside(canvas, r), kCanvasWidth * kCanvasHeight - 81 * 17);
    const TextExtent text = drawn_text(canvas, r);
    ASSERT_GE(text.right, 0) << "no caption drawn";
    EXPECT_EQ(text.stray, 0);
    // The last of 81 columns is 80, so text that reaches it has a right margin of 0.
    const LONG left_margin = text.left, right_margin = 80 - text.right;
    switch (c.alignment) {
    case 0:
      EXPECT_LT(left_margin, right_margin);
      EXPECT_LE(left_margin, 1);
      break;
    case 1:
      EXPECT_GT(left_margin, right_margin);
      EXPECT_LE(right_margin, 1);
      break;
    case 2:
      // An odd number of spare columns cannot be halved, so the margins may differ by one.
      EXPECT_LE(std::abs(left_margin - right_margin), 1);
      break;
    }
  }
}

TEST(LabelDrawingTest, CaptionBreaksBetweenWordsOnlyWhenWiderThanTheLabel) {
  struct Case {
    const char *name;
    std::int16_t width_twips;
    bool breaks;
  };
  // The wide case must run first, as the narrow one is compared with its bottom. The widths are
  // 200 and 50 pixels, and the height of 70 fits the canvas.
  const Case cases[] = {{"wide", 3000, false}, {"narrow", 750, true}};
  LONG one_line_bottom = -1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const formsrt::Label label(label_record("Version 1.0.0", 0, {0, 0, c.width_twips, 1050}),
                               k96Dpi);
    Canvas canvas;
    label.draw(canvas.dc());
    const TextExtent text = drawn_text(canvas, label.rect());
    ASSERT_GE(text.bottom, 0);
    if (!c.breaks)
      one_line_bottom = text.bottom;
    else
      EXPECT_GT(text.bottom, one_line_bottom);
  }
}

} // namespace
} // namespace tavimore::testing
