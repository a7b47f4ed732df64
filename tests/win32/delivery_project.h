// A small project of the tests' own, in the test program's image: the object
// record of a form with the event sources form, Label1 and Picture1, their
// event tables, and adjusting entries that lead to a test procedure with a
// frame under the runtime's frame handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formsrt/image_range.h"
#include "formsrt/project_records.h"
#include "formsrt/runtime_object.h"

extern "C" {
// delivery_entries.S: the adjusting entries, one per source's sink position.
void test_form_entry();
void test_label_entry();
void test_picture_entry();
}

namespace tavimore::testing {

enum SourceIndex : std::size_t { kFormSource, kLabelSource, kPictureSource, kSourceCount };

struct TestProject {
  formsrt::ObjectRecord record;
  formsrt::EventSourceRecord sources[kSourceCount];
  formsrt::EventTable<31> form_events;
  formsrt::EventTable<18> label_events;
  formsrt::EventTable<26> picture_events;
  formsrt::Guid class_ids[kSourceCount];

  // The records as a program holds them, with every slot empty.
  void reset();
  formsrt::EventTableHead &head(SourceIndex source);
  std::span<const void *> slots(SourceIndex source);
};

// The one project: its records must lie inside the test program's image.
TestProject &test_project();
formsrt::ImageRange test_program_image();

// The form references that the adjusting entries handed to the test procedure,
// one per call.
std::vector<void *> &event_procedure_calls();
// The form references that the test procedure's clean-up block found in its
// frame, one per run.
std::vector<void *> &event_procedure_cleanups();

// What the test procedure does once it has recorded its call.
enum class ProcedureEnd { Returns, RaisesRuntimeError, RaisesOtherException };
ProcedureEnd &test_procedure_end();
// The code of the exception that is no runtime error.
inline constexpr std::uint32_t kOtherExceptionCode = 0xE0DE0001;

// A runtime object that stands for the form and has no members.
class InertForm : public formsrt::RuntimeObject {
public:
  void invoke_member(std::u16string_view, std::span<const formsrt::Variant>) override {}
};

} // namespace tavimore::testing
