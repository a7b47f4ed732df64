// What Form1 draws in its client area, checked pixel by pixel against the current system
// colours and the banner picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/banner_picture.h"
#include "tests/e2e/form_layout.h"
#include "tests/e2e/probe.h"

namespace tavimore::e2e {

std::string colour_text(COLORREF colour);

// Every shown pixel of the label is its background (system colour 11) or its text (the
// button-text colour); there is text, the middle of its columns lies within a pixel of
// the label's middle, and every shown pixel is that of "Version 1.0.0" as the probe draws
// it in the label's default font.
::testing::AssertionResult label_shown(const ClientPixels &pixels, const FormLayout &layout);
// The shown label pixels in the text colour, in scan order.
std::vector<std::pair<int, int>> label_text_points(const ClientPixels &pixels,
                                                   const FormLayout &layout);
// The picture box's two-pixel sunken edge, as far as the client area shows it.
::testing::AssertionResult sunken_border_shown(const ClientPixels &pixels,
                                               const FormLayout &layout);
// The picture box's inner area shows the banner's top-left corner, one to one.
::testing::AssertionResult banner_shown(const ClientPixels &pixels, const FormLayout &layout,
                                        const BannerPicture &banner);
// Every pixel outside the label and the picture box is the button-face colour.
::testing::AssertionResult background_shown(const ClientPixels &pixels, const FormLayout &layout);
// The two captures show the same pixels.
::testing::AssertionResult same_pixels(const ClientPixels &now, const ClientPixels &before);
// All but same_pixels.
::testing::AssertionResult form_shown(const ClientPixels &pixels, const FormLayout &layout,
                                      const BannerPicture &banner);

} // namespace tavimore::e2e
