// The form object: the memory whose address is the form reference that a
// form's procedures receive, and which holds the form's event sinks.
//
// Cell area, kFormObjectSize bytes of 32-bit cells:
//   0x00         the form's RuntimeObject
//   0x04         the count of references taken through the event sinks
//   0x08 - 0x44  sink cells: the cell at a source's sink position holds the
//                address of its method table (&table.head.query_interface);
//                cells that no source uses hold zero
//
// The sink reference of a source is the address of its sink cell, so a
// procedure's adjusting entry gets the form reference back by subtracting the
// sink position. The form object lives as long as the form: releasing the last
// sink reference never frees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formsrt/project_records.h"
#include "formsrt/runtime_classes.h"

namespace formsrt {

class RuntimeObject;

struct FormObject {
  static constexpr std::size_t kSize = kFormObjectSize;
  static constexpr std::uint32_t kFirstSinkPosition = 0x08;
  static constexpr std::size_t kSinkCellCount = (kSize - kFirstSinkPosition) / 4;

  RuntimeObject *form;
  std::uint32_t sink_references;
  const void *sink_cells[kSinkCellCount];

  static bool is_sink_position(std::uint32_t position) {
    return position % 4 == 0 && position >= kFirstSinkPosition && position < kSize;
  }
  const void *&sink_cell(std::uint32_t position) {
    return sink_cells[(position - kFirstSinkPosition) / 4];
  }
};
static_assert(sizeof(FormObject) == kFormObjectSize);
static_assert(offsetof(FormObject, sink_cells) == FormObject::kFirstSinkPosition);

// The source whose event sink `sink` is, and the form object that holds it.
struct SinkOwner {
  FormObject *form_object;
  const EventSourceRecord *source;
};

// The owner of `sink`, or nothing when `sink` is no sink cell of a live form
// object. Reads only memory of live form objects.
std::optional<SinkOwner> owner_of_sink(const void *sink);

} // namespace formsrt
