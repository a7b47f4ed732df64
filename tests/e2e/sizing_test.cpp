// Sizing, minimising, maximising and restoring the window move no control and change no
// caption: the client area only shows more or less of what stands at the stored places.
#include <vector>

#include "tests/e2e/form_test.h"

namespace tavimore::e2e {
namespace {

class SizingTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    picture_ = picture_box();
    ASSERT_NE(picture_, nullptr);
    banner_ = BannerPicture::load();
  }

  // The caption and the picture box's place are the stored ones, and the client area
  // shows the form as far as it reaches.
  void expect_form_unchanged(const char *after) {
    EXPECT_EQ(window_text(form_), kFormCaption) << after;
    EXPECT_TRUE(same_rect(rect_in_parent(picture_), layout_.picture)) << after;
    EXPECT_TRUE(same_rect(client_rect_in_parent(picture_), layout_.picture_inner)) << after;
  }

  HWND picture_ = nullptr;
  BannerPicture banner_;
};

struct SizeChange {
  const char *name;
  int wider_by;
  int taller_by;
};

class SizingClientTest : public SizingTest, public ::testing::WithParamInterface<SizeChange> {};

TEST_P(SizingClientTest, KeepsTheControlsAtTheirStoredPlaces) {
  const int width = layout_.client.cx + GetParam().wider_by;
  const int height = layout_.client.cy + GetParam().taller_by;
  ASSERT_TRUE(set_client_size(form_, width, height));
  expect_form_unchanged(GetParam().name);
  const ClientPixels pixels = capture_client(form_);
  ASSERT_EQ(pixels.width(), width);
  ASSERT_EQ(pixels.height(), height);
  EXPECT_TRUE(form_shown(pixels, layout_, banner_));
}

// One pixel wider shows the picture box's last column; larger shows background beyond the
// controls; narrower and shorter cut the picture box off.
INSTANTIATE_TEST_SUITE_P(Sizes, SizingClientTest,
                         ::testing::Values(SizeChange{"OnePixelWider", 1, 0},
                                           SizeChange{"Larger", 160, 120},
                                           SizeChange{"Narrower", -110, 0},
                                           SizeChange{"Shorter", 0, -100},
                                           SizeChange{"Smaller", -110, -100}),
                         [](const auto &info) { return std::string(info.param.name); });

// A window state that the caption bar's buttons or the system menu give.
struct WindowState {
  const char *name;
  int command;
  bool (*reached)(HWND form);
};

constexpr WindowState kMinimised = {"minimised", SW_MINIMIZE,
                                    [](HWND form) { return IsIconic(form) != FALSE; }};
constexpr WindowState kMaximised = {"maximised", SW_MAXIMIZE,
                                    [](HWND form) { return IsZoomed(form) != FALSE; }};
constexpr WindowState kRestored = {"restored", SW_RESTORE,
                                   [](HWND form) { return !IsIconic(form) && !IsZoomed(form); }};

struct StateChanges {
  const char *name;
  std::vector<WindowState> states;
};

class SizingStateTest : public SizingTest, public ::testing::WithParamInterface<StateChanges> {};

// After each change the caption and the controls are as stored and the client area shows
// the form as far as it reaches; restored, the window shows what it showed at first.
TEST_P(SizingStateTest, KeepCaptionAndControls) {
  const ClientPixels at_first = capture_client(form_);
  for (const WindowState &state : GetParam().states) {
    show_window(form_, state.command);
    ASSERT_TRUE(wait_until([&] { return state.reached(form_); })) << state.name;
    expect_form_unchanged(state.name);
    if (state.command == SW_MINIMIZE)
      continue;
    const ClientPixels pixels = capture_client(form_);
    EXPECT_TRUE(form_shown(pixels, layout_, banner_)) << state.name;
    if (state.command == SW_RESTORE)
      EXPECT_TRUE(same_pixels(pixels, at_first)) << state.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, SizingStateTest,
                         ::testing::Values(StateChanges{"MinimiseRestore", {kMinimised, kRestored}},
                                           StateChanges{"MaximiseRestore", {kMaximised, kRestored}},
                                           StateChanges{"MinimiseMaximiseRestore",
                                                        {kMinimised, kMaximised, kRestored}}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tavimore::e2e
