// Delivery through a test project's own event tables: an empty slot takes the
// default handling, a bound slot reaches its procedure with the form reference
// through the adjusting entry, and a runtime error that the procedure passes on is
// reported once its frame is cleaned up; and the records the binding refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formsrt/error_report.h"
#include "formsrt/event_binding.h"
#include "formsrt/event_orders.h"
#include "formsrt/guarded_call.h"
#include "formsrt/project_error.h"
#include "formsrt/runtime_errors.h"
#include "main_window/form1_values.h"
#include "tests/win32/delivery_project.h"
#include "tests/win32/delivery_reports.h"

namespace tavimore::testing {
namespace {

using formsrt::Event;
using formsrt::EventClass;

// Describes one event source from the test's side. The index picks the source's tables in the test
// project, the event class gives the order of its slots, and the entry is the procedure address
// that bind() writes into a slot.
struct SourceOf {
  SourceIndex index;
  std::uint16_t control_id;
  EventClass event_class;
  void (*entry)();
};

constexpr SourceOf kForm{kFormSource, formsrt::kFormSourceId, EventClass::Form, test_form_entry};
constexpr SourceOf kLabel{kLabelSource, main_window::label1::kControlId, EventClass::Label,
                          test_label_entry};
constexpr SourceOf kPicture{kPictureSource, main_window::picture1::kControlId,
                            EventClass::PictureBox, test_picture_entry};

// An event's slot number depends on the class, because the order is looked up per class. A number
// found for the form therefore can't be reused for the label or the picture box.
int index_of(const SourceOf &source, Event event) {
  return formsrt::event_index(formsrt::event_order(source.event_class), event);
}

// Works on the one process-wide test project, whose records the tests change in place. A test
// prepares the records first and calls binding() afterwards, since the binding checks them while
// it is being built.
class TestProjectDelivery : public ::testing::Test {
protected:
  void SetUp() override { fresh_project(); }

  // The project, the recorded calls and clean-ups and the chosen ending are all shared by the
  // whole process, so anything a previous case left would be counted in the next. SetUp runs once
  // per test, so tests that loop over a case table call this again for each case.
  void fresh_project() {
    test_project().reset();
    event_procedure_calls().clear();
    event_procedure_cleanups().clear();
    test_procedure_end() = ProcedureEnd::Returns;
    reports.clear();
  }
  // Must follow fresh_project(), because the reset empties the slots again.
  void bind(const SourceOf &source, Event event) {
    test_project().slots(source.index)[index_of(source, event)] =
        reinterpret_cast<const void *>(source.entry);
  }
  std::unique_ptr<formsrt::EventBinding> binding() {
    return std::make_unique<formsrt::EventBinding>(test_project().record, test_program_image(),
                                                   form);
  }
  // The address of the slot itself, not of the entry in it. A report's slot is compared with this
  // to show that the delivery read the right table at the right place.
  const void *slot_address(const SourceOf &source, Event event) {
    return &test_project().slots(source.index)[index_of(source, event)];
  }

  InertForm form;
  DeliveryReports reports;
};

// One message sent to one source with exactly one slot bound. The other events that the message
// raises find their slots empty, so a single case covers both outcomes.
struct BoundCase {
  const char *name;
  SourceOf source;
  UINT msg;
  WPARAM wparam;
  // Need not be the first event raised. For "form click" the bound Click comes second, after a
  // MouseUp that takes the default handling.
  Event bound;               // the event whose slot names the entry
  std::vector<Event> raised; // every event the message raises, in order
  ProcedureEnd end = ProcedureEnd::Returns;
};

// "form click" and "form mouse up" send the same message and differ only in the bound slot, which
// shows that the entry is chosen by event and not by message. The cases that raise something bind
// a procedure that ends in an exception instead of returning.
const BoundCase kBoundCases[] = {
    {"form click", kForm, WM_LBUTTONUP, 0, Event::Click, {Event::MouseUp, Event::Click}},
    {"form mouse up", kForm, WM_LBUTTONUP, 0, Event::MouseUp, {Event::MouseUp, Event::Click}},
    {"form activate", kForm, WM_ACTIVATE, WA_CLICKACTIVE, Event::Activate, {Event::Activate}},
    {"form deactivate", kForm, WM_ACTIVATE, WA_INACTIVE, Event::Deactivate, {Event::Deactivate}},
    {"form paint", kForm, WM_PAINT, 0, Event::Paint, {Event::Paint}},
    {"form minimised", kForm, WM_SIZE, SIZE_MINIMIZED, Event::Resize, {Event::Resize}},
    {"form query unload", kForm, WM_CLOSE, 0, Event::QueryUnload, {Event::QueryUnload}},
    {"form unload", kForm, WM_DESTROY, 0, Event::Unload, {Event::Unload}},
    {"label double-click", kLabel, WM_LBUTTONDBLCLK, 0, Event::DblClick, {Event::DblClick}},
    {"label mouse move", kLabel, WM_MOUSEMOVE, 0, Event::MouseMove, {Event::MouseMove}},
    {"label middle button", kLabel, WM_MBUTTONDOWN, 0, Event::MouseDown, {Event::MouseDown}},
    {"label right button up", kLabel, WM_RBUTTONUP, 0, Event::MouseUp, {Event::MouseUp}},
    {"picture key down", kPicture, WM_KEYDOWN, 'A', Event::KeyDown, {Event::KeyDown}},
    {"picture key press", kPicture, WM_CHAR, 'a', Event::KeyPress, {Event::KeyPress}},
    {"picture key up", kPicture, WM_KEYUP, 'A', Event::KeyUp, {Event::KeyUp}},
    {"picture click", kPicture, WM_LBUTTONUP, 0, Event::Click, {Event::MouseUp, Event::Click}},
    {"picture right button", kPicture, WM_RBUTTONDOWN, 0, Event::MouseDown, {Event::MouseDown}},
    {"picture got focus", kPicture, WM_SETFOCUS, 0, Event::GotFocus, {Event::GotFocus}},
    {"picture lost focus", kPicture, WM_KILLFOCUS, 0, Event::LostFocus, {Event::LostFocus}},
    {"picture mouse up raising a runtime error",
     kPicture,
     WM_LBUTTONUP,
     0,
     Event::MouseUp,
     {Event::MouseUp, Event::Click},
     ProcedureEnd::RaisesRuntimeError},
    {"label double-click raising a runtime error",
     kLabel,
     WM_LBUTTONDBLCLK,
     0,
     Event::DblClick,
     {Event::DblClick},
     ProcedureEnd::RaisesRuntimeError},
    {"form paint raising another exception",
     kForm,
     WM_PAINT,
     0,
     Event::Paint,
     {Event::Paint},
     ProcedureEnd::RaisesOtherException},
};

// Packs the arguments of a delivery behind one pointer, because the procedure handed to
// guarded_call takes a single 32-bit argument.
struct Delivery {
  formsrt::EventBinding *events;
  const BoundCase *bound_case;
};

// The argument is the address of a Delivery, which fits in 32 bits only in a 32-bit build. The
// Delivery stays on the caller's stack, which is enough because the call finishes before the
// caller goes on.
std::uint32_t __stdcall deliver(std::uint32_t delivery) {
  const auto &d = *reinterpret_cast<const Delivery *>(delivery);
  d.events->deliver(d.bound_case->source.control_id, d.bound_case->msg, d.bound_case->wparam, 0);
  return 0;
}

// The error's number and message, in the text that reports it.
::testing::AssertionResult names_the_error(const std::wstring &text, formsrt::ErrorNumber number) {
  const std::wstring message =
      reinterpret_cast<const wchar_t *>(formsrt::runtime_error_message(number));
  // Both the number and the message must appear, but they may stand anywhere in the text and in
  // either order.
  if (text.find(std::to_wstring(number)) == std::wstring::npos ||
      text.find(message) == std::wstring::npos)
    return ::testing::AssertionFailure() << "the report does not name error " << number;
  return ::testing::AssertionSuccess();
}

TEST_F(TestProjectDelivery, BoundSlotCallsItsEntryWithTheFormReference) {
  for (const BoundCase &c : kBoundCases) {
    SCOPED_TRACE(c.name);
    fresh_project();
    // Binding the slot comes after the reset and before the binding is built, so the binding
    // checks the table with the entry already in it.
    bind(c.source, c.bound);
    auto events = binding();
    // The procedure reads this when it runs, so it only has to be set before the delivery.
    test_procedure_end() = c.end;

    const Delivery delivery{events.get(), &c};
    formsrt::GuardedOutcome passed{};
    // A nonzero result means that an exception left deliver(). A runtime error must not get that
    // far, because it is reported on the way; only the foreign exception does.
    const bool passed_on =
        formsrt::guarded_call(deliver, reinterpret_cast<std::uintptr_t>(&delivery), &passed) != 0;

    // Stops the test here if the count is wrong, since the next line reads element 0.
    ASSERT_EQ(event_procedure_calls().size(), 1u);
    EXPECT_EQ(event_procedure_calls()[0], events->form_reference());
    // Both lists hold form references, so equality means one clean-up for the one call, with the
    // same reference. This holds for all three endings, including the two that leave the procedure
    // by an exception.
    EXPECT_EQ(event_procedure_cleanups(), event_procedure_calls()) << "one clean-up in its frame";
    EXPECT_EQ(passed_on, c.end == ProcedureEnd::RaisesOtherException);
    if (passed_on)
      EXPECT_EQ(passed.exception_code, kOtherExceptionCode);
    const bool reported = c.end == ProcedureEnd::RaisesRuntimeError;
    // Only the runtime error is reported. The foreign exception leaves the report list empty and
    // is seen through the guarded call instead.
    ASSERT_EQ(reports.errors().size(), reported ? 1u : 0u);
    if (reported) {
      EXPECT_EQ(reports.errors()[0].number, formsrt::kErrNoObject);
      EXPECT_TRUE(names_the_error(reports.errors()[0].text, formsrt::kErrNoObject));
    }
    // One report per raised event, even when the procedure fails. In the picture box case the
    // error comes from MouseUp, yet Click must still be raised after it, so two reports are
    // expected.
    ASSERT_EQ(reports.all().size(), c.raised.size());
    for (std::size_t i = 0; i < c.raised.size(); ++i) {
      EXPECT_EQ(reports.all()[i].control_id, c.source.control_id);
      EXPECT_EQ(reports.all()[i].event_index, index_of(c.source, c.raised[i]));
      EXPECT_EQ(reports.all()[i].slot, slot_address(c.source, c.raised[i]));
      // False only for the bound event. With MouseUp and Click raised and Click bound, the two
      // reports must say true, then false.
      EXPECT_EQ(reports.all()[i].default_handling, c.raised[i] != c.bound);
    }
  }
}

TEST_F(TestProjectDelivery, EmptySlotsTakeTheDefaultHandlingAndCallNothing) {
  auto events = binding();
  for (const SourceOf &source : {kForm, kLabel, kPicture}) {
    // The number of events in the class's order is taken as the number of slots, so the loop
    // covers the whole table of the source.
    const auto &order = formsrt::event_order(source.event_class);
    for (std::size_t k = 0; k < order.events.size(); ++k) {
      // Clearing before each raise makes element 0 the report of this event alone.
      reports.clear();
      events->raise(source.control_id, static_cast<int>(k));
      ASSERT_EQ(reports.all().size(), 1u);
      EXPECT_EQ(reports.all()[0].control_id, source.control_id);
      EXPECT_EQ(reports.all()[0].slot, &test_project().slots(source.index)[k]);
      EXPECT_TRUE(reports.all()[0].default_handling);
    }
  }
  EXPECT_TRUE(event_procedure_calls().empty());
}

// Load is raised directly by its index, because no message in the case table leads to it.
TEST_F(TestProjectDelivery, RaisedEventOfTheFormReachesItsProcedure) {
  bind(kForm, Event::Load);
  auto events = binding();
  events->raise(kForm.control_id, index_of(kForm, Event::Load));
  ASSERT_EQ(event_procedure_calls().size(), 1u);
  EXPECT_EQ(event_procedure_calls()[0], events->form_reference());
}

TEST_F(TestProjectDelivery, UnknownSourcesIndicesAndMessagesRaiseNothing) {
  // Click is bound so that a delivery to the wrong place could also show up as a procedure call,
  // not just as a report.
  bind(kForm, Event::Click);
  auto events = binding();
  const int form_events = static_cast<int>(formsrt::event_order(EventClass::Form).events.size());
  // WM_LBUTTONUP would reach the bound Click if it were addressed to the form. Here the control id
  // 7 must match none of the three sources.
  events->deliver(7, WM_LBUTTONUP, 0, 0);
  events->deliver(kForm.control_id, WM_NULL, 0, 0);
  events->deliver(kLabel.control_id, WM_KEYDOWN, 'A', 0); // a label has no key events
  // The indices -1 and form_events lie just outside the valid range, which runs from 0 to
  // form_events - 1.
  events->raise(kForm.control_id, -1);
  events->raise(kForm.control_id, form_events);
  events->raise(7, 0);
  EXPECT_TRUE(reports.all().empty());
  EXPECT_TRUE(event_procedure_calls().empty());
}

// A broken record: what to break, and the record and the words the error names.
struct BrokenCase {
  const char *name;
  // Applied to a freshly reset project before the binding is built, so one case's damage never
  // carries over to the next.
  std::function<void(TestProject &)> breaks;
  // The whole text before the first ": " of the message, such as "event source 1 event table".
  const char *record;
  const char *rule;
};

// A fresh T on the heap, which lies outside the program image; freed at exit.
template <typename T> T *outside_image(const T &value = {}) {
  // shared_ptr<void> keeps the deleter of the T it was made from, so the same vector type can hold
  // any T. Holding the copies keeps the addresses valid while the test records point at them.
  static std::vector<std::shared_ptr<void>> held;
  auto copy = std::make_shared<T>(value);
  held.push_back(copy);
  return copy.get();
}

// The cases aim to break one rule while leaving the others intact, because the test checks which
// rule is named and not merely that the records are refused.
const BrokenCase kBrokenCases[] = {
    {"no source", [](TestProject &p) { p.record.event_source_count = 0; }, "object record",
     "event-source count"},
    {"more sources than sink cells", [](TestProject &p) { p.record.event_source_count = 17; },
     "object record", "event-source count"},
    {"second reference differs",
     [](TestProject &p) { p.record.event_sources_again = &p.sources[1]; }, "object record",
     "references to the event sources differ"},
    {"sources outside the image",
     [](TestProject &p) {
       auto *copy = outside_image(std::to_array(p.sources))->data();
       // Both references move to the copy together. Changing only one would break the rule that
       // the two must agree.
       p.record.event_sources = p.record.event_sources_again = copy;
     },
     "event sources", "outside the program image"},
    {"class unknown", [](TestProject &p) { p.class_ids[kLabelSource].data1 ^= 1; },
     "event source 1", "class this runtime does not know"},
    {"class identifier outside the image",
     [](TestProject &p) { p.sources[kPictureSource].class_id = outside_image<formsrt::Guid>(); },
     "event source 2 class identifier", "outside the program image"},
    {"event count differs", [](TestProject &p) { p.sources[kLabelSource].event_count = 17; },
     "event source 1", "event count"},
    {"sink position not aligned",
     [](TestProject &p) { p.sources[kPictureSource].sink_position = 0x3D; }, "event source 2",
     "sink position"},
    {"sink position on the form's own cells",
     [](TestProject &p) { p.sources[kFormSource].sink_position = 0x04; }, "event source 0",
     "sink position"},
    {"sink position past the form object",
     [](TestProject &p) { p.sources[kLabelSource].sink_position = 0x48; }, "event source 1",
     "sink position"},
    {"shared sink position",
     [](TestProject &p) {
       // The label's position is valid in itself, so only the sharing is wrong.
       p.sources[kPictureSource].sink_position = p.sources[kLabelSource].sink_position;
     },
     "object record", "share a sink position"},
    {"shared control id",
     [](TestProject &p) {
       p.sources[kPictureSource].control_id = p.sources[kLabelSource].control_id;
     },
     "object record", "share a control id"},
    {"form with a control id", [](TestProject &p) { p.sources[kFormSource].control_id = 5; },
     "event source 0", "class Form carries a control id"},
    {"control without a control id",
     [](TestProject &p) { p.sources[kLabelSource].control_id = formsrt::kFormSourceId; },
     "event source 1", "not of class Form"},
    {"no source of the form itself",
     [](TestProject &p) {
       // Leaves the label and the picture box as the two sources, starting at the label. The count
       // and both references change together so that they still agree with each other and only the
       // form's source is absent.
       p.record.event_source_count = 2;
       p.record.event_sources = p.record.event_sources_again = &p.sources[kLabelSource];
     },
     "object record", "form's own"},
    {"table outside the image",
     [](TestProject &p) {
       // The source's event count is left alone, so the address of the table is the only thing
       // changed.
       p.sources[kLabelSource].event_table = outside_image<formsrt::EventTable<18>>();
     },
     "event source 1 event table", "outside the program image"},
    {"table of another source",
     [](TestProject &p) { p.head(kLabelSource).source = &p.sources[kPictureSource]; },
     "event source 1", "another event source"},
    {"table of another object record",
     [](TestProject &p) { p.head(kPictureSource).object_record = nullptr; }, "event source 2",
     "another object record"},
    {"sink operation outside the image",
     [](TestProject &p) { p.head(kFormSource).release = nullptr; }, "event source 0",
     "sink operation outside the program image"},
    {"slot outside the image",
     [](TestProject &p) { p.slots(kPictureSource)[3] = outside_image<std::uint32_t>(); },
     "event source 2", "slot of its event table names an entry outside the program image"},
};

TEST_F(TestProjectDelivery, BrokenRecordsAreRefusedNamingTheRule) {
  for (const BrokenCase &c : kBrokenCases) {
    SCOPED_TRACE(c.name);
    fresh_project();
    c.breaks(test_project());
    try {
      // The result is dropped at once; what matters is whether the constructor throws. An
      // exception of another type isn't caught here and fails the test through the framework.
      binding();
      ADD_FAILURE() << "accepted";
    } catch (const formsrt::ProjectError &error) {
      const std::string message = error.what();
      // rfind with position 0 matches only at the start of the message. The added ": " ends the
      // record's name, so "event source 1" doesn't accept a message that begins "event source 1
      // event table: ".
      EXPECT_EQ(message.rfind(std::string(c.record) + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.rule), std::string::npos) << message;
    }
  }
}

TEST_F(TestProjectDelivery, ObjectRecordOutsideTheImageIsRefused) {
  // A copy on the heap with the same contents. Its sources still lie in the program image; the
  // record itself does not.
  const auto copy = std::make_unique<formsrt::ObjectRecord>(test_project().record);
  EXPECT_THROW(formsrt::EventBinding binding(*copy, test_program_image(), form),
               formsrt::ProjectError);
}

// The counterpart of the broken cases: it shows that the untouched project passes, so their
// refusals come from the change each one makes.
TEST_F(TestProjectDelivery, IntactRecordsAreAccepted) {
  EXPECT_NO_THROW(binding());
}

} // namespace
} // namespace tavimore::testing
