/*
 * Compares captured client pixels with what the layout, the system colours, the banner and a label
 * drawn here predict. A check walks its region, hands the pixels to a ColourTally and returns the
 * tally's verdict, which counts the mismatches and describes the first. Parts of the label or
 * picture box that lie outside the capture are skipped, so one layout serves windows of other
 * sizes too. Where the label and the picture box overlap, the picture box is taken to be on top.
 * System colours are read at the time of the check, so they must still be those of the capture.
 */
#include "tests/e2e/form_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/e2e/dib_pixels.h"

namespace tavimore::e2e {
namespace {

constexpr wchar_t kLabelText[] = L"Version 1.0.0";
constexpr int kLabelFontPoints = 8;
constexpr int kPointsPerInch = 72;

// Right and bottom are exclusive, as is usual for a RECT.
bool inside(const RECT &rect, int x, int y) {
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Layout rectangles can reach past the client area: at 96 dpi the picture box's last column is
// 312, the client area's is 311.
bool inside_client(const ClientPixels &pixels, int x, int y) {
  return x >= 0 && y >= 0 && x < pixels.width() && y < pixels.height();
}

// Calls `visit` for each client pixel of the label that the picture box does not cover.
void for_each_label_pixel(const ClientPixels &pixels, const FormLayout &layout,
                          const std::function<void(int, int)> &visit) {
  // At 96 dpi the label has rows 0 to 16 and the picture box starts at row 16, so rows 0 to 15 are
  // visited.
  for (int y = layout.label.top; y < layout.label.bottom; ++y)
    for (int x = layout.label.left; x < layout.label.right; ++x)
      if (inside_client(pixels, x, y) && !inside(layout.picture, x, y))
        visit(x, y);
}

// Counts mismatches of an expected colour over a set of pixels and names the first.
class ColourTally {
public:
  explicit ColourTally(const char *what) : what_(what) {}

  // The point must lie within the capture. Only the first mismatch is put into words; later ones
  // just raise the count.
  void check(const ClientPixels &pixels, int x, int y, COLORREF expected) {
    const COLORREF actual = pixels.at(x, y);
    if (actual == expected)
      return;
    if (mismatches_++ == 0)
      first_ = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + colour_text(actual) +
               ", expected " + colour_text(expected);
  }

  ::testing::AssertionResult result() const {
    // A tally that was given no pixels succeeds as well, so a region wholly outside the capture
    // passes.
    if (mismatches_ == 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << mismatches_ << " pixels of the " << what_ << " differ; first " << first_;
  }

private:
  // Only the pointer is kept, so the text must outlive the tally, as a string literal does.
  const char *what_;
  int mismatches_ = 0;
  std::string first_;
};

// `inset` counts pixels inwards from the box's outer edge. The colours are indexes for
// GetSysColor, not COLORREFs.
struct EdgeRing {
  int inset;
  int top_left_colour;
  int bottom_right_colour;
};

// A sunken edge: the outer ring shadow over highlight, the inner ring dark shadow over light.
constexpr EdgeRing kSunkenEdge[] = {{0, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                                    {1, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};

// Checks one ring's four sides, leaving out its corner pixels, where sides meet.
void check_ring(const ClientPixels &pixels, const RECT &outer, const EdgeRing &ring,
                ColourTally &tally) {
  // At 96 dpi the picture box is {0, 16, 313, 209}, so the ring with inset 1 is {1, 17, 312, 208}:
  // its right side is column 311 and its bottom side row 207.
  const RECT r = {outer.left + ring.inset, outer.top + ring.inset, outer.right - ring.inset,
                  outer.bottom - ring.inset};
  const COLORREF top_left = GetSysColor(ring.top_left_colour);
  const COLORREF bottom_right = GetSysColor(ring.bottom_right_colour);
  auto check = [&](int x, int y, COLORREF expected) {
    // The outer ring's right side, column 312 at 96 dpi, falls outside the client area and is left
    // out here.
    if (inside_client(pixels, x, y))
      tally.check(pixels, x, y, expected);
  };
  for (int x = r.left + 1; x < r.right - 1; ++x) {
    check(x, r.top, top_left);
    check(x, r.bottom - 1, bottom_right);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    check(r.left, y, top_left);
    check(r.right - 1, y, bottom_right);
  }
}

// The label's text drawn here, in a label-sized bitmap: the face of the GUI's default
// font at 8 points for the screen's resolution without smoothing, in the button-text
// colour on system colour 11, centred from the top edge, breaking only between words.
ClientPixels label_drawn_here(const FormLayout &layout) {
  const int width = layout.label.right - layout.label.left;
  const int height = layout.label.bottom - layout.label.top;
  ClientPixels drawn(width, height);
  HDC screen = GetDC(nullptr);
  // Only the face name is copied from the GUI font. Its size and weight do not carry over, because
  // the other fields stay zero apart from the height and quality set below.
  LOGFONTW font_spec{};
  LOGFONTW gui_font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui_font, &gui_font);
  std::copy(std::begin(gui_font.lfFaceName), std::end(gui_font.lfFaceName), font_spec.lfFaceName);
  // A negative height asks for the height of the characters, not of the cell. At 96 dpi, 8 * 96 /
  // 72 rounds to 11, so the value is -11.
  font_spec.lfHeight = -MulDiv(kLabelFontPoints, GetDeviceCaps(screen, LOGPIXELSY), kPointsPerInch);
  // Smoothed edges would have mixed colours, while label_shown accepts only the plain text and
  // background colours.
  font_spec.lfQuality = NONANTIALIASED_QUALITY;
  HFONT font = CreateFontIndirectW(&font_spec);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  const BITMAPINFO format = top_down_32_bit_format(width, height);
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || font == nullptr) {
    DeleteObject(font);
    DeleteDC(dc);
    // label_shown recognises this failure by the width of zero.
    return {};
  }
  const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const HGDIOBJ old_font = SelectObject(dc, font);
  RECT area = {0, 0, width, height};
  HBRUSH background = CreateSolidBrush(GetSysColor(COLOR_INACTIVEBORDER));
  FillRect(dc, &area, background);
  DeleteObject(background);
  // In the default mode DrawTextW would fill the character cells with the DC's own background
  // colour, which is white, over the brush's colour.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, kLabelText, -1, &area, DT_TOP | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  // GDI may hold drawing calls back in a batch; they must have reached the bitmap before its
  // memory is read directly.
  GdiFlush();
  const auto *pixels = static_cast<const DWORD *>(bits);
  // Rows of 32-bit pixels need no padding, so one index runs through both buffers.
  for (int i = 0; i < width * height; ++i)
    drawn.data()[i] = colour_of_dib_pixel(pixels[i]);
  // Bitmap and font must be out of the DC before they are deleted, so the old objects go back in
  // first.
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteObject(font);
  DeleteDC(dc);
  return drawn;
}

} // namespace

std::string colour_text(COLORREF colour) {
  // Room for exactly seven characters and the terminator: pure red gives #FF0000.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                GetBValue(colour));
  return text;
}

::testing::AssertionResult label_shown(const ClientPixels &pixels, const FormLayout &layout) {
  const COLORREF background = GetSysColor(COLOR_INACTIVEBORDER);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  ColourTally tally("label that are not text");
  // The span starts out reversed, with right below left. The first text pixel sets both ends, and
  // if there is none the span stays reversed, which the test after the loop detects.
  int text_left = layout.label.right;
  int text_right = layout.label.left - 1;
  for_each_label_pixel(pixels, layout, [&](int x, int y) {
    if (pixels.at(x, y) == text) {
      text_left = std::min(text_left, x);
      text_right = std::max(text_right, x);
    } else {
      tally.check(pixels, x, y, background);
    }
  });
  if (const auto colours = tally.result(); !colours)
    return colours;
  if (text_right < text_left)
    return ::testing::AssertionFailure() << "the label shows no pixel in " << colour_text(text);
  // Twice the centres, so that half pixels stay whole numbers.
  const int text_centre_twice = text_left + text_right;
  // The last column is right - 1, so a label in columns 0 to 80 gives 80. Text in columns 7 to 74
  // gives 81, half a pixel off, and passes; text in columns 9 to 74 gives 83 and fails, as 2
  // stands for one whole pixel.
  const int label_centre_twice = layout.label.left + layout.label.right - 1;
  if (std::abs(text_centre_twice - label_centre_twice) > 2)
    return ::testing::AssertionFailure() << "the label's text spans columns " << text_left << " to "
                                         << text_right << ", not centred within a pixel in columns "
                                         << layout.label.left << " to " << layout.label.right - 1;
  const ClientPixels drawn = label_drawn_here(layout);
  if (drawn.width() == 0)
    return ::testing::AssertionFailure() << "the label's text could not be drawn for comparison";
  ColourTally text_tally("label, compared with \"Version 1.0.0\" as the probe draws it,");
  for_each_label_pixel(pixels, layout, [&](int x, int y) {
    // The drawn bitmap starts at the label's corner, so client positions are shifted by the
    // label's left and top.
    text_tally.check(pixels, x, y, drawn.at(x - layout.label.left, y - layout.label.top));
  });
  return text_tally.result();
}

std::vector<std::pair<int, int>> label_text_points(const ClientPixels &pixels,
                                                   const FormLayout &layout) {
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  std::vector<std::pair<int, int>> points;
  for_each_label_pixel(pixels, layout, [&](int x, int y) {
    if (pixels.at(x, y) == text)
      points.emplace_back(x, y);
  });
  return points;
}

::testing::AssertionResult sunken_border_shown(const ClientPixels &pixels,
                                               const FormLayout &layout) {
  ColourTally tally("picture box's border");
  for (const EdgeRing &ring : kSunkenEdge)
    check_ring(pixels, layout.picture, ring, tally);
  return tally.result();
}

::testing::AssertionResult banner_shown(const ClientPixels &pixels, const FormLayout &layout,
                                        const BannerPicture &banner) {
  if (banner.empty())
    return ::testing::AssertionFailure() << "the banner picture could not be read";
  const RECT &inner = layout.picture_inner;
  // The banner may be larger, as the box crops it, but not smaller, or at() would be asked for
  // pixels beyond it. At 96 dpi it needs at least 309 by 189 pixels.
  if (inner.right - inner.left > banner.width() || inner.bottom - inner.top > banner.height())
    return ::testing::AssertionFailure() << "the banner does not cover the inner area";
  ColourTally tally("picture box's inner area");
  for (int y = inner.top; y < inner.bottom; ++y)
    for (int x = inner.left; x < inner.right; ++x)
      if (inside_client(pixels, x, y))
        tally.check(pixels, x, y, banner.at(x - inner.left, y - inner.top));
  return tally.result();
}

::testing::AssertionResult background_shown(const ClientPixels &pixels, const FormLayout &layout) {
  const COLORREF background = GetSysColor(COLOR_BTNFACE);
  ColourTally tally("form's background");
  // The loop covers the whole capture, not the stored client size, so space gained by enlarging
  // the window is checked too.
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x)
      if (!inside(layout.label, x, y) && !inside(layout.picture, x, y))
        tally.check(pixels, x, y, background);
  return tally.result();
}

::testing::AssertionResult same_pixels(const ClientPixels &now, const ClientPixels &before) {
  // The sizes must agree before the loop, which reads `before` at the positions of `now`.
  if (now.width() != before.width() || now.height() != before.height())
    return ::testing::AssertionFailure()
           << "the client area is " << now.width() << " x " << now.height() << ", it was "
           << before.width() << " x " << before.height();
  ColourTally tally("client area");
  for (int y = 0; y < now.height(); ++y)
    for (int x = 0; x < now.width(); ++x)
      tally.check(now, x, y, before.at(x, y));
  return tally.result();
}

::testing::AssertionResult form_shown(const ClientPixels &pixels, const FormLayout &layout,
                                      const BannerPicture &banner) {
  // The braced list runs all four checks, in this order, before the loop begins; the first failure
  // in that order is the one reported.
  for (auto result : {label_shown(pixels, layout), sunken_border_shown(pixels, layout),
                      banner_shown(pixels, layout, banner), background_shown(pixels, layout)})
    if (!result)
      return result;
  return ::testing::AssertionSuccess();
}

} // namespace tavimore::e2e
