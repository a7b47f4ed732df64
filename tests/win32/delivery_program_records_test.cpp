// Delivery through the event tables of the program's own records: each of the
// 75 events of Form1, Label1 and Picture1 reads its slot, finds it empty and
// takes the default handling.
#include <gtest/gtest.h>

#include "formsrt/event_binding.h"
#include "tests/win32/delivery_project.h"
#include "tests/win32/delivery_reports.h"
#include "tests/win32/program_event_tables.h"

namespace tavimore::testing {
namespace {

TEST(ProgramEventTables, EveryEventOfEverySourceFindsItsSlotEmpty) {
  const LoadedProgram program(beside_test_program(L"Tavimore.exe"));
  const RecordView object_record = program_records(program).object_record;
  const ProgramTables tables = program_tables(program, object_record);
  DeliveryReports reports;
  InertForm form;
  formsrt::EventBinding binding(
      *reinterpret_cast<const formsrt::ObjectRecord *>(object_record.address()),
      formsrt::ImageRange(program.base(), program.size()), form);

  for (const auto &[control_id, table] : tables) {
    for (std::size_t k = 0; k < table.slot_count; ++k) {
      reports.clear();
      binding.raise(control_id, static_cast<int>(k));
      ASSERT_EQ(reports.all().size(), 1u) << "source " << control_id << ", event " << k;
      EXPECT_EQ(reports.all()[0].control_id, control_id);
      EXPECT_EQ(reports.all()[0].event_index, static_cast<int>(k));
      expect_empty_slot_read(tables, reports.all()[0]);
    }
  }
}

} // namespace
} // namespace tavimore::testing
