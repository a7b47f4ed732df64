// The picture box holds the keyboard focus from the first show on; keys and clicks move it
// nowhere and change nothing that the window shows.
#include <vector>

#include "tests/e2e/form_test.h"

namespace tavimore::e2e {
namespace {

class FocusTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    // An ASSERT in the base SetUp leaves only that function, so its failure has to be looked for
    // here before picture_box() uses form_.
    ASSERT_FALSE(HasFatalFailure());
    picture_ = picture_box();
    ASSERT_NE(picture_, nullptr);
  }

  HWND picture_ = nullptr;
};

TEST_F(FocusTest, StartsOnThePictureBox) {
  // The form is found as soon as it is visible, which can be before its thread has set the focus,
  // hence the wait instead of a single look.
  EXPECT_TRUE(wait_until([&] { return focus_of(form_) == picture_; }))
      << "the focus is not on the picture box after the first show";
}

// A `held_key` of 0 means none; otherwise it goes down before `key` and comes up after it.
struct KeyPress {
  WORD key;
  WORD held_key;
};

// `name` becomes part of the test's name, so it must be unique within its suite and hold only
// letters, digits and underscores.
struct KeySequence {
  const char *name;
  std::vector<KeyPress> presses;
};

class FocusKeysTest : public FocusTest, public ::testing::WithParamInterface<KeySequence> {};

TEST_P(FocusKeysTest, LeaveTheFocusOnThePictureBoxAndEveryPixelAsItWas) {
  const ClientPixels before = capture_client(form_);
  UserInput input(form_);
  for (const KeyPress &press : GetParam().presses) {
    // press_key returns once the form's thread has taken the key, so the focus can be read
    // straight away.
    ASSERT_TRUE(input.press_key(press.key, press.held_key));
    EXPECT_EQ(focus_of(form_), picture_) << "after key " << press.key;
  }
  EXPECT_TRUE(same_pixels(capture_client(form_), before));
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, FocusKeysTest,
    ::testing::Values(
        KeySequence{"Tab", {{VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}, {VK_TAB, 0}}},
        KeySequence{"ShiftTab", {{VK_TAB, VK_SHIFT}, {VK_TAB, VK_SHIFT}, {VK_TAB, VK_SHIFT}}},
        KeySequence{"TabThenShiftTab",
                    {{VK_TAB, 0}, {VK_TAB, VK_SHIFT}, {VK_TAB, VK_SHIFT}, {VK_TAB, 0}}},
        KeySequence{"OtherKeys",
                    {{VK_SPACE, 0}, {VK_RETURN, 0}, {VK_RIGHT, 0}, {VK_DOWN, 0}, {'A', 0}}}),
    [](const auto &info) { return std::string(info.param.name); });

struct ClickPlace {
  const char *name;
  // A function rather than a fixed point, because the layout depends on the run's resolution and
  // is at hand only inside the test.
  POINT (*point)(const FormLayout &layout);
};

class FocusClicksTest : public FocusTest, public ::testing::WithParamInterface<ClickPlace> {};

TEST_P(FocusClicksTest, LeaveTheFocusOnThePictureBoxAndEveryPixelAsItWas) {
  const ClientPixels before = capture_client(form_);
  UserInput input(form_);
  ASSERT_TRUE(input.click(GetParam().point(layout_)));
  EXPECT_EQ(focus_of(form_), picture_);
  EXPECT_TRUE(same_pixels(capture_client(form_), before));
}

INSTANTIATE_TEST_SUITE_P(
    Places, FocusClicksTest,
    ::testing::Values(
        ClickPlace{
            "LabelCentre",
            [](const FormLayout &l) {
              // At 96 dpi the label is {0, 0, 81, 17}, which gives the point (40, 8).
              return POINT{(l.label.left + l.label.right) / 2, (l.label.top + l.label.bottom) / 2};
            }},
        ClickPlace{"LabelTopLeft",
                   [](const FormLayout &l) {
                     return POINT{l.label.left + 1, l.label.top + 1};
                   }},
        ClickPlace{"PictureBox",
                   [](const FormLayout &l) {
                     // At 96 dpi the inner area is {2, 18, 311, 207}, which gives the point (156,
                     // 112).
                     return POINT{(l.picture_inner.left + l.picture_inner.right) / 2,
                                  (l.picture_inner.top + l.picture_inner.bottom) / 2};
                   }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tavimore::e2e
