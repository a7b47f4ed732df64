// Delivery for Form1 built from the program's own records: every event that
// loading, clicking, double-clicking, key presses, mouse movement, sizing,
// minimising, restoring and closing raise reads its slot of the program's event
// tables, finds it empty and takes the default handling.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "formsrt/event_binding.h"
#include "formsrt/event_orders.h"
#include "formsrt/form.h"
#include "formsrt/project_loader.h"
#include "main_window/form1_values.h"
#include "tests/win32/delivery_reports.h"
#include "tests/win32/program_event_tables.h"

namespace tavimore::testing {
namespace {

using formsrt::DeliveryReport;
using formsrt::Event;
using formsrt::EventClass;

constexpr std::uint16_t kLabel1 = main_window::label1::kControlId;
constexpr std::uint16_t kPicture1 = main_window::picture1::kControlId;

// Any id other than the form's and the label's counts as the picture box, so a new control would
// need its own case here.
EventClass class_of(std::uint16_t control_id) {
  switch (control_id) {
  case formsrt::kFormSourceId:
    return EventClass::Form;
  case kLabel1:
    return EventClass::Label;
  default:
    return EventClass::PictureBox;
  }
}

struct Raised {
  std::uint16_t control_id;
  Event event;
};

// The program file is loaded once for the whole suite, while the form is built anew for each test
// and, in the user cases, for each case. The reports collect what the form raises and are compared
// with the tables read from the same program.
class ProgramFormDelivery : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    program = new LoadedProgram(beside_test_program(L"Tavimore.exe"));
    // The order matters: the object record is found in the loaded program, and the tables are read
    // from both.
    object_record = new RecordView(program_records(*program).object_record);
    tables = new ProgramTables(program_tables(*program, *object_record));
  }
  static void TearDownTestSuite() {
    // Freed in the reverse order of their making, so nothing goes before what was made from it.
    delete tables;
    delete object_record;
    delete program;
  }

  void SetUp() override { load_form(); }
  void load_form() {
    // The old form goes before the reports are cleared, so anything it raises on the way out is
    // dropped. Afterwards the reports hold only what building the new form raises.
    form.reset();
    reports.clear();
    const auto *descriptor =
        reinterpret_cast<const formsrt::ProjectDescriptor *>(project_descriptor_of(*program));
    // The image range is taken from the descriptor's own address, so it covers the loaded program
    // and not the test executable.
    form = formsrt::load_startup_form(descriptor,
                                      formsrt::ImageRange::of_module_containing(descriptor));
  }
  // Drops the form before TearDownTestSuite frees the program whose records it was built from.
  void TearDown() override { form.reset(); }

  // Checks all reports, including those of events a case doesn't list, so an unexpected event must
  // have found an empty slot too.
  void expect_empty_slots_read() const {
    for (const DeliveryReport &report : reports.all())
      expect_empty_slot_read(*tables, report);
  }

  // The reports hold `expected` in this order, with other events between.
  void expect_raised_in_order(const std::vector<Raised> &expected) const {
    // Counts how many expected events have been met so far. With MouseDown, MouseUp, Click
    // expected and MouseMove, MouseDown, MouseUp, Click reported, it stays at 0 for the first
    // report and then goes to 1, 2 and 3. The size is tested first, so expected[next] is never
    // read past the end.
    std::size_t next = 0;
    for (const DeliveryReport &report : reports.all())
      if (next < expected.size() && report.control_id == expected[next].control_id &&
          report.event_index == index_of(expected[next]))
        ++next;
    EXPECT_EQ(next, expected.size()) << "missing from event " << next << " on";
  }

  static int index_of(const Raised &raised) {
    return formsrt::event_index(formsrt::event_order(class_of(raised.control_id)), raised.event);
  }

public:
  // Where the user cases aim.
  HWND form_window() const { return form->window(); }
  // The picture box has a window of its own and gets its messages there. The label is reached
  // through the form's window, with a point inside its rectangle.
  HWND picture_window() const { return form->picture_boxes().at(0)->window(); }
  // The middle of the label's rectangle, in the coordinates of the form's client area that mouse
  // messages use.
  POINT label_point() const {
    const RECT &r = form->labels().at(0)->rect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A point of the form's own background: right of the label, above the picture box.
  POINT background_point() const {
    const RECT &r = form->labels().at(0)->rect();
    RECT client;
    GetClientRect(form_window(), &client);
    // Halfway between the label's right edge and that of the client area, one pixel below the
    // label's top. With edges at 100 and 300, x is 200.
    return {(r.right + client.right) / 2, r.top + 1};
  }

  // Packs a point as mouse messages carry it: x in the low word, y in the high word.
  static LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

protected:
  // Static because the framework makes a new fixture object for each test, while the loaded
  // program has to outlast them all.
  static LoadedProgram *program;
  static RecordView *object_record;
  static ProgramTables *tables;

  DeliveryReports reports;
  std::unique_ptr<formsrt::Form> form;
};

LoadedProgram *ProgramFormDelivery::program = nullptr;
RecordView *ProgramFormDelivery::object_record = nullptr;
ProgramTables *ProgramFormDelivery::tables = nullptr;

using Fixture = ProgramFormDelivery;

struct UserCase {
  const char *name;
  // Brings the window into the state the case starts from. The events it raises are cleared and
  // don't count towards the expected ones.
  std::function<void(const Fixture &)> prepare; // may be empty
  std::function<void(const Fixture &)> act;
  std::vector<Raised> expected;
};

// SendMessageW returns only after the window procedure has handled the message, so the reports are
// complete when this returns. The button flag is absent from the second message because the button
// is no longer down.
void send_click(HWND window, LPARAM point) {
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  SendMessageW(window, WM_LBUTTONUP, 0, point);
}

void resize_by(HWND window, int grow) {
  RECT r;
  GetWindowRect(window, &r);
  // SWP_NOMOVE makes the two zeros for the position irrelevant. A window of 200 by 150 with grow
  // 40 becomes 240 by 190.
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left + grow, r.bottom - r.top + grow,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

constexpr std::uint16_t kForm = formsrt::kFormSourceId;

// The expected lists name only the events that must appear, in order; others may come between
// them. Restoring needs a minimised window first, so that case minimises it in its preparation.
const UserCase kUserCases[] = {
    {"click on the form",
     {},
     [](const Fixture &f) { send_click(f.form_window(), Fixture::at(f.background_point())); },
     {{kForm, Event::MouseDown}, {kForm, Event::MouseUp}, {kForm, Event::Click}}},
    {"double-click on the form",
     {},
     [](const Fixture &f) {
       // Sent alone, without the clicks that come before it when a user double-clicks, so only
       // DblClick is expected.
       SendMessageW(f.form_window(), WM_LBUTTONDBLCLK, MK_LBUTTON,
                    Fixture::at(f.background_point()));
     },
     {{kForm, Event::DblClick}}},
    {"mouse over the form",
     {},
     [](const Fixture &f) {
       SendMessageW(f.form_window(), WM_MOUSEMOVE, 0, Fixture::at(f.background_point()));
     },
     {{kForm, Event::MouseMove}}},
    {"click on the label",
     {},
     [](const Fixture &f) { send_click(f.form_window(), Fixture::at(f.label_point())); },
     {{kLabel1, Event::MouseDown}, {kLabel1, Event::MouseUp}, {kLabel1, Event::Click}}},
    {"double-click on the label",
     {},
     [](const Fixture &f) {
       SendMessageW(f.form_window(), WM_LBUTTONDBLCLK, MK_LBUTTON, Fixture::at(f.label_point()));
     },
     {{kLabel1, Event::DblClick}}},
    {"mouse over the label",
     {},
     [](const Fixture &f) {
       SendMessageW(f.form_window(), WM_MOUSEMOVE, 0, Fixture::at(f.label_point()));
     },
     {{kLabel1, Event::MouseMove}}},
    {"click on the picture box",
     {},
     [](const Fixture &f) { send_click(f.picture_window(), MAKELPARAM(5, 5)); },
     {{kPicture1, Event::MouseDown}, {kPicture1, Event::MouseUp}, {kPicture1, Event::Click}}},
    {"double-click on the picture box",
     {},
     [](const Fixture &f) {
       SendMessageW(f.picture_window(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
     },
     {{kPicture1, Event::DblClick}}},
    {"mouse over the picture box",
     {},
     [](const Fixture &f) { SendMessageW(f.picture_window(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); },
     {{kPicture1, Event::MouseMove}}},
    {"key press in the picture box",
     {},
     [](const Fixture &f) {
       SendMessageW(f.picture_window(), WM_KEYDOWN, 'A', 1);
       // The character is sent explicitly, because it normally comes from TranslateMessage in a
       // message loop and none runs here.
       SendMessageW(f.picture_window(), WM_CHAR, 'a', 1);
       // The low bits hold a repeat count of 1; the two top bits say that the key was down and is
       // now being released, as WM_KEYUP carries them.
       SendMessageW(f.picture_window(), WM_KEYUP, 'A', 0xC0000001);
     },
     {{kPicture1, Event::KeyDown}, {kPicture1, Event::KeyPress}, {kPicture1, Event::KeyUp}}},
    {"sizing the window",
     {},
     [](const Fixture &f) { resize_by(f.form_window(), 40); },
     {{kForm, Event::Resize}}},
    {"minimising the window",
     {},
     [](const Fixture &f) { ShowWindow(f.form_window(), SW_MINIMIZE); },
     {{kForm, Event::Resize}}},
    {"restoring the window",
     [](const Fixture &f) { ShowWindow(f.form_window(), SW_MINIMIZE); },
     [](const Fixture &f) { ShowWindow(f.form_window(), SW_RESTORE); },
     {{kForm, Event::Resize}}},
    {"closing the window",
     {},
     [](const Fixture &f) { SendMessageW(f.form_window(), WM_CLOSE, 0, 0); },
     {{kForm, Event::QueryUnload}, {kForm, Event::Unload}}},
};

// Needs no action of its own: SetUp has already loaded the form, and the reports still hold what
// that raised.
TEST_F(ProgramFormDelivery, LoadingRaisesTheFormsLoadEventsIntoEmptySlots) {
  expect_raised_in_order({{kForm, Event::Initialize}, {kForm, Event::Load}});
  expect_empty_slots_read();
}

TEST_F(ProgramFormDelivery, WhatTheUserDoesReachesOnlyEmptySlots) {
  for (const UserCase &c : kUserCases) {
    SCOPED_TRACE(c.name);
    // A new form per case, because some cases leave the window resized, minimised or closed.
    load_form();
    form->show();
    // Calling an empty std::function would throw, and most cases have no preparation.
    if (c.prepare)
      c.prepare(*this);
    // Drops the events of loading, showing and preparing, so that an expected Resize, for
    // instance, must come from the action itself.
    reports.clear();

    c.act(*this);

    expect_raised_in_order(c.expected);
    expect_empty_slots_read();
  }
}

} // namespace
} // namespace tavimore::testing
