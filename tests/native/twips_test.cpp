/*
 * Checks that twips_to_pixels yields whole pixels from twips * dpi / 1440 at two resolutions: 4695
 * twips at 120 dpi come to 391.25 and must give 391.
 */
#include <gtest/gtest.h>

#include "formats/twips.h"

using tavimore::formats::twips_to_pixels;

TEST(Twips, StoredRectanglesAtCommonResolutions) {
  struct Case {
    int twips, dpi, pixels;
  } cases[] = {{4680, 96, 312},  {3180, 96, 212},  {4695, 96, 313}, {2895, 96, 193},
               {240, 96, 16},    {1215, 96, 81},   {255, 96, 17},   {4680, 120, 390},
               {3180, 120, 265}, {4695, 120, 391}, {255, 120, 21},  {-15, 96, -1}};
  for (const auto &c : cases)
    EXPECT_EQ(twips_to_pixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}
