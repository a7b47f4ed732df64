// What Form1 shows at its stored size: the label, the picture box with the banner's
// top-left corner, and the form's background around them.
#include "tests/e2e/form_test.h"

namespace tavimore::e2e {
namespace {

class FormPixelsTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    pixels_ = capture_client(form_);
    ASSERT_EQ(pixels_.width(), layout_.client.cx);
    ASSERT_EQ(pixels_.height(), layout_.client.cy);
  }

  ClientPixels pixels_;
};

TEST_F(FormPixelsTest, LabelShowsCentredTextOnTheInactiveBorderColour) {
  EXPECT_TRUE(label_shown(pixels_, layout_));
}

TEST_F(FormPixelsTest, PictureBoxShowsATwoPixelSunkenBorder) {
  EXPECT_TRUE(sunken_border_shown(pixels_, layout_));
}

TEST_F(FormPixelsTest, PictureBoxShowsTheBannersTopLeftCornerPixelForPixel) {
  EXPECT_TRUE(banner_shown(pixels_, layout_, BannerPicture::load()));
}

TEST_F(FormPixelsTest, FormBackgroundShowsRightOfTheLabelAndBelowThePictureBox) {
  EXPECT_TRUE(background_shown(pixels_, layout_));
}

} // namespace
} // namespace tavimore::e2e
