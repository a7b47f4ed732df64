/*
 * Supplies a small project of three event sources, a form, a label and a picture box, whose
 * records live in the test executable and can be damaged or bound by tests. reset() rebuilds the
 * records with empty slots, and tests then write entries through slots() or change heads through
 * head(). When a bound slot is called, the procedure's body records the form reference and ends as
 * test_procedure_end() tells it; the clean-up records the reference in a second list. The lists
 * and the chosen ending are shared by the whole process and aren't touched by reset(), so tests
 * clear them separately.
 */
#include "tests/win32/delivery_project.h"

#include <windows.h>

#include "formsrt/event_binding.h"
#include "formsrt/exported_operations.h"
#include "formsrt/runtime_classes.h"
#include "main_window/form1_values.h"
#include "tests/win32/delivery_sink_positions.h"

using tavimore::testing::ProcedureEnd;

// The test procedure's body, called from its frame in delivery_entries.S.
extern "C" std::int32_t __stdcall record_event_procedure(void *form_reference) {
  // Recorded before the ending is chosen, so the call is counted even when the procedure leaves by
  // an exception.
  tavimore::testing::event_procedure_calls().push_back(form_reference);
  switch (tavimore::testing::test_procedure_end()) {
  case ProcedureEnd::Returns:
    break;
  case ProcedureEnd::RaisesRuntimeError: {
    formsrt::Variant empty{};
    // An empty Variant holds no object, so asking for one raises the runtime error. The break is
    // reached only if the call returns.
    formsrt::object_of_variant(&empty);
    break;
  }
  case ProcedureEnd::RaisesOtherException:
    // The flag marks the exception as one after which execution can't be resumed here.
    RaiseException(tavimore::testing::kOtherExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    break;
  }
  return 0;
}

extern "C" void __stdcall record_event_procedure_cleanup(void *form_reference) {
  tavimore::testing::event_procedure_cleanups().push_back(form_reference);
}

// The test procedure's frame handler, as a program's entry into ExceptHandler.
extern "C" int __cdecl test_frame_handler(void *exception_record, void *frame, void *context,
                                          void *dispatcher_context) {
  return formsrt::handle_procedure_frame(
      exception_record, static_cast<formsrt::ProcedureFrame *>(frame), context, dispatcher_context);
}

namespace tavimore::testing {
namespace {

// A static object, so that it lies inside the executable's image. The binding refuses records
// outside that image, which rules out a project on the heap.
TestProject project;

struct SourceValues {
  std::uint32_t sink_position;
  formsrt::Guid class_id;
  std::uint16_t control_id;
  const char *name;
};

// Indexed by SourceIndex, so the rows must keep the order of that enumeration.
constexpr SourceValues kSourceValues[kSourceCount] = {
    {TEST_FORM_SINK_POSITION, formsrt::kFormClassId, formsrt::kFormSourceId, "Form"},
    {TEST_LABEL_SINK_POSITION, formsrt::kLabelClassId, main_window::label1::kControlId, "Label1"},
    {TEST_PICTURE_SINK_POSITION, formsrt::kPictureBoxClassId, main_window::picture1::kControlId,
     "Picture1"},
};

template <std::size_t SlotCount>
void reset_table(formsrt::EventTable<SlotCount> &table, const formsrt::EventSourceRecord &source,
                 const formsrt::ObjectRecord &record) {
  // Clears the slots along with the head, which undoes earlier bindings. The head must therefore
  // be filled afterwards.
  table = {};
  // Only the addresses are stored, so it doesn't matter that reset() fills in the object record
  // after the tables.
  table.head.source = &source;
  table.head.object_record = &record;
  table.head.query_interface = reinterpret_cast<const void *>(&formsrt::sink_query_interface);
  table.head.add_ref = reinterpret_cast<const void *>(&formsrt::sink_add_ref);
  table.head.release = reinterpret_cast<const void *>(&formsrt::sink_release);
}

template <std::size_t SlotCount>
formsrt::EventSourceRecord source_record(const SourceValues &values, const formsrt::Guid &class_id,
                                         const formsrt::EventTable<SlotCount> &table) {
  formsrt::EventSourceRecord source{};
  source.leading_word = 0x40;
  // The count comes from the table's own type, so the two agree until a test changes one of them.
  source.event_count = SlotCount;
  source.sink_position = values.sink_position;
  // Keeps the address of the identifier, so the caller must pass one that outlives the record;
  // reset() passes elements of class_ids.
  source.class_id = &class_id;
  source.control_id = source.word_after_id = values.control_id;
  source.event_table = &table;
  source.name = values.name;
  source.control_id_again = source.word_after_id_again = values.control_id;
  return source;
}

} // namespace

void TestProject::reset() {
  for (std::size_t i = 0; i < kSourceCount; ++i)
    class_ids[i] = kSourceValues[i].class_id;
  sources[kFormSource] = source_record(kSourceValues[kFormSource], class_ids[0], form_events);
  sources[kLabelSource] = source_record(kSourceValues[kLabelSource], class_ids[1], label_events);
  sources[kPictureSource] =
      source_record(kSourceValues[kPictureSource], class_ids[2], picture_events);
  reset_table(form_events, sources[kFormSource], record);
  reset_table(label_events, sources[kLabelSource], record);
  reset_table(picture_events, sources[kPictureSource], record);
  record = {};
  record.event_source_count = kSourceCount;
  // Both references get the same array, because the binding refuses a record in which they differ.
  record.event_sources = record.event_sources_again = sources;
}

formsrt::EventTableHead &TestProject::head(SourceIndex source) {
  switch (source) {
  case kFormSource:
    return form_events.head;
  case kLabelSource:
    return label_events.head;
  default:
    return picture_events.head;
  }
}

// The span refers to the table itself, so writing through it binds a slot and the address of an
// element is the address of the real slot.
std::span<const void *> TestProject::slots(SourceIndex source) {
  switch (source) {
  case kFormSource:
    return form_events.slots;
  case kLabelSource:
    return label_events.slots;
  default:
    return picture_events.slots;
  }
}

TestProject &test_project() {
  return project;
}

formsrt::ImageRange test_program_image() {
  // Finds the image from the address of the project, so the range is that of the module these
  // records are linked into.
  return formsrt::ImageRange::of_module_containing(&project);
}

std::vector<void *> &event_procedure_calls() {
  static std::vector<void *> calls;
  return calls;
}

std::vector<void *> &event_procedure_cleanups() {
  static std::vector<void *> cleanups;
  return cleanups;
}

ProcedureEnd &test_procedure_end() {
  static ProcedureEnd end = ProcedureEnd::Returns;
  return end;
}

} // namespace tavimore::testing
