// Form1's controls stand at their stored rectangles, converted at the screen's resolution.
#include "tests/e2e/form_test.h"

namespace tavimore::e2e {
namespace {

::testing::AssertionResult same_rectangle(const RECT &actual, const RECT &expected) {
  if (same_rect(actual, expected))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << actual.left << ", " << actual.top << ") to (" << actual.right << ", "
         << actual.bottom << "), expected (" << expected.left << ", " << expected.top << ") to ("
         << expected.right << ", " << expected.bottom << ")";
}

using FormLayoutTest = FormTest;

// The label has no window of its own; the picture box is the one child window.
TEST_F(FormLayoutTest, PictureBoxIsTheOnlyChildWindowAtItsStoredRectangle) {
  const auto children = child_windows(form_);
  ASSERT_EQ(children.size(), 1u);
  EXPECT_TRUE(same_rectangle(rect_in_parent(children.front()), layout_.picture));
  EXPECT_TRUE(IsWindowVisible(children.front()));
  EXPECT_TRUE(IsWindowEnabled(children.front()));
}

TEST_F(FormLayoutTest, PictureBoxHasATwoPixelBorderOnEachSide) {
  const HWND picture = picture_box();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(same_rectangle(client_rect_in_parent(picture), layout_.picture_inner));
}

} // namespace
} // namespace tavimore::e2e
