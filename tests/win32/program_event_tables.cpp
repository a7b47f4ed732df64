/*
 * Reads the event tables straight from the loaded image, so that what the runtime reports about a
 * delivery can be checked against an independent reading. program_tables walks the event source
 * records of an object and keys their slots by control id. expect_empty_slot_read then looks a
 * report up in that map.
 */
#include "tests/win32/program_event_tables.h"

#include <gtest/gtest.h>

#include "formsrt/project_records.h"

namespace tavimore::testing {

using formsrt::EventSourceRecord;

ProgramTables program_tables(const LoadedProgram &program, const RecordView &object_record) {
  const std::uint32_t count =
      object_record.u32(offsetof(formsrt::ObjectRecord, event_source_count));
  const auto *first = object_record.reference(offsetof(formsrt::ObjectRecord, event_sources));
  ProgramTables tables;
  for (std::uint32_t i = 0; i < count; ++i) {
    const RecordView source(program, first + i * sizeof(EventSourceRecord),
                            sizeof(EventSourceRecord), "event source");
    const std::uint16_t slot_count = source.u16(offsetof(EventSourceRecord, event_count));
    // The size comes from the source's own count, so the view proves that every slot lies in the
    // image: three slots need the head plus 12 bytes.
    const RecordView table(program, source.reference(offsetof(EventSourceRecord, event_table)),
                           sizeof(formsrt::EventTableHead) + 4u * slot_count, "event table");
    tables[source.u16(offsetof(EventSourceRecord, control_id))] = {
        table.address() + sizeof(formsrt::EventTableHead), slot_count};
  }
  return tables;
}

void expect_empty_slot_read(const ProgramTables &tables, const formsrt::DeliveryReport &report) {
  SCOPED_TRACE(::testing::Message()
               << "source " << report.control_id << ", event " << report.event_index);
  // Fatal checks come first, since `at` would throw on an unknown id.
  ASSERT_EQ(tables.count(report.control_id), 1u);
  const ProgramTable &table = tables.at(report.control_id);
  ASSERT_GE(report.event_index, 0);
  ASSERT_LT(static_cast<std::size_t>(report.event_index), table.slot_count);
  // `slots` is a byte pointer, so event 2 is expected 8 bytes in.
  EXPECT_EQ(report.slot, table.slots + 4 * report.event_index);
  EXPECT_EQ(*static_cast<const std::uint32_t *>(report.slot), 0u);
  EXPECT_TRUE(report.default_handling);
}

} // namespace tavimore::testing
