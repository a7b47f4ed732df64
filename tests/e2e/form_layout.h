// Where Form1's client area, label and picture box lie, from their stored twips, at a
// logical resolution.
#pragma once

#include <windows.h>

#include "formats/twips.h"
#include "main_window/form1_values.h"

namespace tavimore::e2e {

using main_window::TwipsRect;

inline constexpr int kPictureBorderPixels = 2;

struct FormLayout {
  SIZE client;
  RECT label;
  RECT picture;
  RECT picture_inner; // the picture box without its border
};

constexpr RECT to_pixels(const TwipsRect &twips, int dpi) {
  using formats::twips_to_pixels;
  const int left = twips_to_pixels(twips.left, dpi);
  const int top = twips_to_pixels(twips.top, dpi);
  return {left, top, left + twips_to_pixels(twips.width, dpi),
          top + twips_to_pixels(twips.height, dpi)};
}

// The form's stored left and top place the window, not its contents.
constexpr FormLayout layout_at(int dpi) {
  const TwipsRect &client = main_window::form1::kClientRect;
  const RECT picture = to_pixels(main_window::picture1::kPosition, dpi);
  return {
      {formats::twips_to_pixels(client.width, dpi), formats::twips_to_pixels(client.height, dpi)},
      to_pixels(main_window::label1::kPosition, dpi),
      picture,
      {picture.left + kPictureBorderPixels, picture.top + kPictureBorderPixels,
       picture.right - kPictureBorderPixels, picture.bottom - kPictureBorderPixels}};
}

constexpr bool same_rect(const RECT &a, const RECT &b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static_assert(layout_at(96).client.cx == 312 && layout_at(96).client.cy == 212);
static_assert(same_rect(layout_at(96).label, {0, 0, 81, 17}));
static_assert(same_rect(layout_at(96).picture, {0, 16, 313, 209}));
static_assert(same_rect(layout_at(96).picture_inner, {2, 18, 311, 207}));
static_assert(layout_at(120).client.cx == 390 && layout_at(120).client.cy == 265);
static_assert(same_rect(layout_at(120).label, {0, 0, 101, 21}));
static_assert(same_rect(layout_at(120).picture, {0, 20, 391, 261}));

// The resolution the test run was set up for: TAVIMORE_E2E_DPI, or 96.
int expected_dpi();

} // namespace tavimore::e2e
