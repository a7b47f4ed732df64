// The label's background is the colour that the system gives for index 11 when the label
// is drawn, whatever colour that is.
#include "tests/e2e/form_test.h"

namespace tavimore::e2e {
namespace {

// Sets one system colour for its lifetime and puts the old one back. Programs started
// while it lives draw with the new colour.
class SystemColourChange {
public:
  SystemColourChange(int index, COLORREF colour) : index_(index), saved_(GetSysColor(index)) {
    SetSysColors(1, &index_, &colour);
  }
  ~SystemColourChange() { SetSysColors(1, &index_, &saved_); }
  SystemColourChange(const SystemColourChange &) = delete;
  SystemColourChange &operator=(const SystemColourChange &) = delete;

private:
  int index_;
  COLORREF saved_;
};

// A colour that neither the label's background, its text nor the form's background has.
COLORREF distinct_label_colour() {
  for (COLORREF candidate : {RGB(0x2E, 0x8B, 0x57), RGB(0xB0, 0x30, 0x60)})
    if (candidate != GetSysColor(COLOR_INACTIVEBORDER) && candidate != GetSysColor(COLOR_BTNTEXT) &&
        candidate != GetSysColor(COLOR_BTNFACE))
      return candidate;
  return RGB(0x40, 0x40, 0xC0);
}

// The window of a freshly started copy, as it first shows.
ClientPixels first_view(const Program &program) {
  const HWND form = program.wait_for_form();
  return form ? capture_client(form) : ClientPixels();
}

TEST(SystemColour, LabelShowsTheNewInactiveBorderColourWithTheSameText) {
  const FormLayout layout = layout_at(expected_dpi());
  const BannerPicture banner = BannerPicture::load();
  Program with_scheme_colour;
  const ClientPixels before = first_view(with_scheme_colour);
  ASSERT_EQ(before.width(), layout.client.cx);
  ASSERT_TRUE(label_shown(before, layout));

  const COLORREF fresh = distinct_label_colour();
  SystemColourChange change(COLOR_INACTIVEBORDER, fresh);
  ASSERT_EQ(GetSysColor(COLOR_INACTIVEBORDER), fresh);
  Program with_fresh_colour;
  const ClientPixels changed = first_view(with_fresh_colour);
  ASSERT_EQ(changed.width(), layout.client.cx);
  EXPECT_EQ(changed.at(layout.label.left, layout.label.top), fresh);
  EXPECT_TRUE(form_shown(changed, layout, banner));
  EXPECT_EQ(label_text_points(changed, layout), label_text_points(before, layout))
      << "the text moved or changed";
}

} // namespace
} // namespace tavimore::e2e
