// Form1 loaded in this process by the runtime from the records of Tavimore.exe: the
// window and its controls as Load leaves them, the member Show, focus, event sources
// and Unload.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "formats/twips.h"
#include "formsrt/event_binding.h"
#include "formsrt/event_orders.h"
#include "formsrt/form.h"
#include "formsrt/guarded_call.h"
#include "formsrt/project_loader.h"
#include "formsrt/runtime_errors.h"
#include "main_window/form1_values.h"
#include "tests/win32/records_loaded_program.h"

namespace tavimore::testing {
namespace {

namespace values = main_window;
using formsrt::Form;
using formsrt::guarded_call;
using formsrt::GuardedOutcome;
using formsrt::Variant;

// Runs the runtime on the program's own records and inspects the live form through Win32 queries.
// For each test the fixture loads the program, then its start-up form, and afterwards destroys the
// form before it empties the message queue. Expected sizes are stored in twips and converted at
// the screen's resolution, so the tests do not assume one setting. Behaviour is driven by
// messages, late-bound member calls or real mouse input, and events are seen through the delivery
// observer.
int screen_caps(int index) {
  HDC screen = GetDC(nullptr);
  const int value = GetDeviceCaps(screen, index);
  ReleaseDC(nullptr, screen);
  return value;
}

// Position and size are converted separately and then added, so the right edge is the rounded left
// plus the rounded width, not the rounded sum.
RECT expected_rect(const values::TwipsRect &twips) {
  const int dpi_x = screen_caps(LOGPIXELSX), dpi_y = screen_caps(LOGPIXELSY);
  const int left = formats::twips_to_pixels(twips.left, dpi_x);
  const int top = formats::twips_to_pixels(twips.top, dpi_y);
  return {left, top, left + formats::twips_to_pixels(twips.width, dpi_x),
          top + formats::twips_to_pixels(twips.height, dpi_y)};
}

// RECT has no comparison of its own; as text, two rectangles compare at once and a failure prints
// all the numbers.
std::string text_of(const RECT &r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// Gives direct children only, from the top of the z-order down.
std::vector<HWND> children_of(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

RECT rect_in_parent(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // Treats the rectangle as two points and moves both from screen to the parent's client
  // coordinates, in which the stored positions are given.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// Removes whatever a test left in this thread's queue.
void drain_messages() {
  MSG message;
  // Peeking does not wait, so the loop ends once the queue is empty.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
}

class ProgramFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    const auto *descriptor =
        reinterpret_cast<const formsrt::ProjectDescriptor *>(project_descriptor_of(program_));
    // The image's bounds come from the module that holds the descriptor, so the records are
    // checked against the loaded program and not the test program.
    form_ = formsrt::load_startup_form(descriptor,
                                       formsrt::ImageRange::of_module_containing(descriptor));
  }
  void TearDown() override {
    // The form goes first, while the program it was loaded from is still in memory. Draining
    // afterwards also removes messages that its destruction left, which would otherwise reach the
    // next test.
    form_.reset();
    drain_messages();
  }

  HWND picture_window() const { return form_->picture_boxes().at(0)->window(); }

  // Declared before the form, so the program is loaded earlier and unloaded later than the form
  // that depends on it.
  LoadedProgram program_{beside_test_program(L"Tavimore.exe")};
  std::unique_ptr<Form> form_;
};

TEST_F(ProgramFormTest, LoadGivesAHiddenSizableWindowTitledWithTheCaption) {
  const HWND window = form_->window();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  EXPECT_EQ(std::wstring(title), std::wstring(L"Form1"));
  // For a top-level window this also shows that it has no owner.
  EXPECT_EQ(GetParent(window), nullptr);
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  // Each style bit is checked alone, so a failure tells which one is missing.
  for (const LONG part :
       {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_CLIPCHILDREN})
    EXPECT_EQ(style & part, part) << std::hex << part;
  EXPECT_EQ(style & (WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED), 0);
  EXPECT_EQ(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
}

TEST_F(ProgramFormTest, LoadHoldsTheFormsStoredPropertiesWithTheForm) {
  namespace fp = tavimore::formats::form_property;
  const tavimore::formats::Record &stored = form_->stored_record();
  // A property that is absent gives four zero bytes, so the comparison fails instead of a null
  // pointer being followed.
  const auto four_bytes = [&](std::uint8_t id) {
    const auto *property = stored.find(id);
    return property != nullptr ? std::get<tavimore::formats::FourBytes>(property->value).bytes
                               : std::array<std::uint8_t, 4>{};
  };
  EXPECT_EQ(four_bytes(fp::Prop19), values::form1::kProperty19);
  EXPECT_EQ(four_bytes(fp::Prop23), values::form1::kProperty23);
  const auto *text = stored.find(fp::Prop24);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::get<std::string>(text->value), values::form1::kProperty24);
}

TEST_F(ProgramFormTest, ClientAreaHasTheStoredSizeAtTheScreenResolution) {
  RECT client;
  GetClientRect(form_->window(), &client);
  const RECT expected =
      expected_rect({0, 0, values::form1::kClientRect.width, values::form1::kClientRect.height});
  // The stored size is that of the client area; the window itself is larger by its frame and
  // caption.
  EXPECT_EQ(text_of(client), text_of(expected));
}

TEST_F(ProgramFormTest, PictureBoxIsTheOneChildAtItsStoredRectangleWithATwoPixelSunkenEdge) {
  const std::vector<HWND> children = children_of(form_->window());
  ASSERT_EQ(children.size(), 1u);
  const HWND box = children.front();
  EXPECT_EQ(box, picture_window());
  EXPECT_EQ(GetDlgCtrlID(box), values::picture1::kControlId);
  EXPECT_EQ(text_of(rect_in_parent(box)), text_of(expected_rect(values::picture1::kPosition)));
  EXPECT_NE(GetWindowLongW(box, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  RECT outer, inner;
  GetWindowRect(box, &outer);
  GetClientRect(box, &inner);
  // A client rectangle starts at 0, so its right is its width. A two-pixel edge on both sides
  // takes 4: an outer width of 100 leaves 96 inside.
  EXPECT_EQ(outer.right - outer.left - inner.right, 2 * 2);
  EXPECT_EQ(outer.bottom - outer.top - inner.bottom, 2 * 2);
}

TEST_F(ProgramFormTest, PictureBoxHoldsTheBannerAtItsNaturalSize) {
  DIBSECTION dib{};
  // GetObject fills a whole DIBSECTION only for a DIB section; another bitmap gives a smaller size
  // and stops the test here.
  ASSERT_EQ(GetObjectW(form_->picture_boxes().at(0)->picture(), sizeof dib, &dib),
            static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmWidth, values::banner::kWidth);
  EXPECT_EQ(dib.dsBm.bmHeight, values::banner::kHeight);
}

TEST_F(ProgramFormTest, LabelIsWindowlessAtItsStoredRectangleWithTheVersionCaption) {
  // The label is held in the form's own list, since it has no window that could be found among the
  // children.
  ASSERT_EQ(form_->labels().size(), 1u);
  const formsrt::Label &label = *form_->labels().front();
  EXPECT_EQ(label.control_id(), values::label1::kControlId);
  EXPECT_EQ(text_of(label.rect()), text_of(expected_rect(values::label1::kPosition)));
  EXPECT_EQ(label.caption(), L"Version 1.0.0");
}

TEST_F(ProgramFormTest, UnloadReleasesTheWindowsAndThePicture) {
  const HWND window = form_->window();
  // The handles are taken before the unload, because the form's lists are empty afterwards.
  const HWND box = picture_window();
  const HBITMAP picture = form_->picture_boxes().at(0)->picture();
  // Proves that the handle is live now, so that a type of 0 after the unload means the picture was
  // deleted.
  ASSERT_NE(GetObjectType(picture), 0u);
  form_->unload();
  EXPECT_FALSE(form_->loaded());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(GetObjectType(picture), 0u);
  EXPECT_TRUE(form_->picture_boxes().empty());
  EXPECT_TRUE(form_->labels().empty());
}

TEST_F(ProgramFormTest, ClosingTheWindowUnloadsItWithNoQuestion) {
  const HWND window = form_->window();
  // Sending returns only when the message has been handled, so the window must be gone on the next
  // line; a question to the user would hold the test here.
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(form_->loaded());
}

// Show through a late-bound call, under a handler that catches a raised error.
struct ShowCall {
  Form *form;
  const char16_t *member;
  std::vector<Variant> arguments;
};

// The guarded call passes on a single 32-bit value, so the address of the ShowCall travels in it.
// This needs a 32-bit process, and the ShowCall must live until the call returns.
std::uint32_t __stdcall call_show(std::uint32_t call) {
  const auto *c = reinterpret_cast<const ShowCall *>(call);
  c->form->invoke_member(c->member, c->arguments);
  return 0;
}

Variant i4(std::int32_t value) {
  Variant v{};
  v.type = formsrt::kVtI4;
  v.i4 = value;
  return v;
}

struct MemberCase {
  const char *name;
  const char16_t *member;
  std::vector<Variant> arguments;
  std::uint32_t error; // 0: none raised
};

TEST_F(ProgramFormTest, ShowWithoutArgumentOrZeroShowsModelessAndOtherCallsRaise) {
  const MemberCase cases[] = {
      {"no argument", u"Show", {}, 0},
      {"0", u"Show", {i4(0)}, 0},
      {"2", u"Show", {i4(2)}, formsrt::kErrBadArguments},
      {"empty", u"Show", {Variant{}}, formsrt::kErrBadArguments},
      {"two arguments", u"Show", {i4(0), i4(0)}, formsrt::kErrBadArguments},
      {"unknown member", u"Hide", {}, formsrt::kErrUnknownMember},
  };
  for (const MemberCase &c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have shown the form; hiding it makes the visibility checked below the
    // result of this call alone.
    ShowWindow(form_->window(), SW_HIDE);
    const ShowCall call{form_.get(), c.member, c.arguments};
    GuardedOutcome outcome{};
    // Catches the error that the member raises, so the outcome is read only when the call reports
    // one.
    const bool raised = guarded_call(call_show, reinterpret_cast<std::uintptr_t>(&call), &outcome);
    EXPECT_EQ(raised, c.error != 0);
    if (raised) {
      EXPECT_EQ(outcome.exception_code, formsrt::kRuntimeErrorCode);
      EXPECT_EQ(outcome.parameters[0], c.error);
    }
    // A refused call must leave the form hidden as well as raise its error.
    EXPECT_EQ(IsWindowVisible(form_->window()) != FALSE, c.error == 0);
  }
}

TEST_F(ProgramFormTest, ShowModalRunsMessagesUntilTheFormIsUnloaded) {
  // Posted beforehand because the modal call does not return while the form is loaded. The message
  // waits in the queue until the call's own loop takes it and closes the form; without it the test
  // would hang.
  PostMessageW(form_->window(), WM_CLOSE, 0, 0);
  const ShowCall call{form_.get(), u"Show", {i4(1)}};
  GuardedOutcome outcome{};
  EXPECT_EQ(guarded_call(call_show, reinterpret_cast<std::uintptr_t>(&call), &outcome), 0);
  EXPECT_FALSE(form_->loaded());
}

TEST_F(ProgramFormTest, ShownFormGivesTheFocusToThePictureBoxAndTabKeepsItThere) {
  form_->show();
  // The focus checks mean something only in an active window, so the test stops here if the form
  // did not become active.
  ASSERT_EQ(GetActiveWindow(), form_->window());
  EXPECT_EQ(GetFocus(), picture_window());
  // The key is handed over directly rather than through the queue. With one control to go to, Tab
  // comes back to the same picture box, yet the key still counts as taken.
  MSG tab = {picture_window(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_TRUE(Form::take_navigation_key(tab));
  EXPECT_EQ(GetFocus(), picture_window());
  MSG other_key = {picture_window(), WM_KEYDOWN, 'A', 0, 0, {}};
  EXPECT_FALSE(Form::take_navigation_key(other_key));
  const RECT &label = form_->labels().front()->rect();
  // The label has no window, so a click on it is a message to the form. The form must not draw the
  // focus away from the picture box.
  SendMessageW(form_->window(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM(label.left + 2, label.top + 2));
  SendMessageW(form_->window(), WM_LBUTTONUP, 0, MAKELPARAM(label.left + 2, label.top + 2));
  EXPECT_EQ(GetFocus(), picture_window());
}

TEST_F(ProgramFormTest, ColourSchemeChangeRedrawsTheForm) {
  form_->show();
  // Paints at once, and the check below proves that nothing is left to redraw, so an update region
  // found later comes from the colour change.
  UpdateWindow(form_->window());
  ASSERT_FALSE(GetUpdateRect(form_->window(), nullptr, FALSE));
  SendMessageW(form_->window(), WM_SYSCOLORCHANGE, 0, 0);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(form_->window(), &update, FALSE));
  EXPECT_TRUE(PtInRect(
      &update, POINT{form_->labels().front()->rect().left, form_->labels().front()->rect().top}));
}

// The control ids that events were raised for while `act` ran.
template <typename Act> std::set<std::uint16_t> sources_of_events(Act act) {
  std::set<std::uint16_t> sources;
  // The observer holds a reference to the local set, so it has to be removed before the function
  // returns.
  formsrt::set_delivery_observer(
      [&sources](const formsrt::DeliveryReport &report) { sources.insert(report.control_id); });
  act();
  formsrt::set_delivery_observer(nullptr);
  return sources;
}

TEST_F(ProgramFormTest, MouseMessagesRaiseEventsOfTheSourceUnderThePointer) {
  // Label points are in the form's client coordinates and go to the form's window, which must find
  // the source by position. The picture box receives its message itself, in its own coordinates.
  const RECT label = form_->labels().front()->rect();
  struct Case {
    const char *name;
    HWND window;
    POINT point;
    std::uint16_t source;
  };
  const Case cases[] = {
      {"on the label",
       form_->window(),
       {label.left + 1, label.top + 1},
       values::label1::kControlId},
      {"right of the label",
       form_->window(),
       {label.right + 1, label.top + 1},
       formsrt::kFormSourceId},
      {"on the picture box", picture_window(), {5, 5}, values::picture1::kControlId},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const auto sources = sources_of_events([&] {
      // Only the press is sent. It may raise several events, but the set keeps control ids, so one
      // source gives one entry.
      SendMessageW(c.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.point.x, c.point.y));
    });
    EXPECT_EQ(sources, std::set<std::uint16_t>{c.source});
  }
}

// A user's double-click: the left button pressed and released twice at a client point of
// `window`, then the messages that the input gives handled.
void double_click(HWND window, POINT point) {
  // Changes the function's own copy of the point, since the cursor is placed in screen
  // coordinates.
  ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
  INPUT clicks[4] = {};
  // Even entries press and odd ones release: down, up, down, up. No movement flag is set, so the
  // clicks happen where the cursor already is.
  for (std::size_t i = 0; i < std::size(clicks); ++i) {
    clicks[i].type = INPUT_MOUSE;
    clicks[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  // Real input is used so that the system itself recognises the second press as a double-click;
  // the messages are then handled by the drain.
  SendInput(std::size(clicks), clicks, sizeof clicks[0]);
  drain_messages();
}

TEST_F(ProgramFormTest, DoubleClickRaisesDblClickOfTheSourceUnderThePointer) {
  using formsrt::EventClass;
  // Real input goes to the visible window under the cursor, so the form has to be on the screen.
  form_->show();
  const RECT label = form_->labels().front()->rect();
  RECT picture;
  GetClientRect(picture_window(), &picture);
  struct Case {
    const char *name;
    HWND window;
    POINT point;
    std::uint16_t source;
    EventClass event_class;
  };
  const Case cases[] = {
      {"on the label",
       form_->window(),
       {label.left + 1, label.top + 1},
       values::label1::kControlId,
       EventClass::Label},
      {"right of the label",
       form_->window(),
       {label.right + 1, label.top + 1},
       formsrt::kFormSourceId,
       EventClass::Form},
      {"on the picture box",
       picture_window(),
       {picture.right / 2, picture.bottom / 2},
       values::picture1::kControlId,
       EventClass::PictureBox},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps pairs of source and event index, because an index has a meaning only within its
    // source's event order.
    std::set<std::pair<std::uint16_t, int>> raised;
    formsrt::set_delivery_observer([&raised](const formsrt::DeliveryReport &report) {
      raised.insert({report.control_id, report.event_index});
    });
    double_click(c.window, c.point);
    // Removed before the set it refers to goes out of scope at the end of this pass.
    formsrt::set_delivery_observer(nullptr);
    // The position of DblClick is looked up in the order of the case's own class instead of being
    // taken as the same for all three.
    const int dbl_click =
        formsrt::event_index(formsrt::event_order(c.event_class), formsrt::Event::DblClick);
    // Asks only that the pair is present, as the presses, releases and pointer movement of a
    // double-click can raise other events too.
    EXPECT_TRUE(raised.contains({c.source, dbl_click}));
  }
}

} // namespace
} // namespace tavimore::testing
