// The event tables of Tavimore.exe loaded beside the test, read from its
// records apart from the runtime, and the check that a delivery read one of
// their empty slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "formsrt/event_binding.h"
#include "tests/win32/records_loaded_program.h"

namespace tavimore::testing {

struct ProgramTable {
  const std::uint8_t *slots;
  std::size_t slot_count;
};

// Each event source's table, by control id.
using ProgramTables = std::map<std::uint16_t, ProgramTable>;
ProgramTables program_tables(const LoadedProgram &program, const RecordView &object_record);

// The report read the slot of its event in the table of its source, found it
// empty and took the default handling.
void expect_empty_slot_read(const ProgramTables &tables, const formsrt::DeliveryReport &report);

} // namespace tavimore::testing
