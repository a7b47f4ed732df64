// The binding of a form's events to its procedures: the form object with its
// event sinks, and the delivery of each event through its source's event table.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "formsrt/image_range.h"
#include "formsrt/project_records.h"
#include "formsrt/runtime_classes.h"

namespace formsrt {

class RuntimeObject;
struct FormObject;
struct EventOrder;
struct SinkOwner;

class EventBinding {
public:
  // Validates the form's object record (event-source count and records, event
  // counts equal to this runtime's event counts for each source's class, sink
  // positions inside the form object's cell area and 4-aligned, event tables
  // inside `image`) and builds the form object with its sinks. Throws
  // ProjectError naming the rule.
  EventBinding(const ObjectRecord &record, const ImageRange &image, RuntimeObject &form);
  ~EventBinding();
  EventBinding(const EventBinding &) = delete;
  EventBinding &operator=(const EventBinding &) = delete;

  // The form object's address, passed to procedures as the form reference.
  void *form_reference();

  // Delivers the events that a window message raises for the source with
  // `control_id` (kFormSourceId: the form itself). Each event reads its slot:
  // an empty slot leaves the event to the caller's default handling; otherwise
  // the slot's entry is called with the source's sink reference as its only
  // argument, since no event of this runtime carries further arguments. A
  // runtime error that the procedure passes on is reported (error_report.h).
  void deliver(std::uint16_t control_id, UINT msg, WPARAM wparam, LPARAM lparam);

  // Raises one event by its index in the source's event order (Load and
  // Initialize, which no window message raises). An unknown source or an index
  // outside the order raises nothing.
  void raise(std::uint16_t control_id, int event_index);

private:
  struct BoundSource {
    const EventSourceRecord *record;
    const EventOrder *order;
    const void *method_table; // what the source's sink cell holds
    const void *const *slots;
  };

  friend std::optional<SinkOwner> owner_of_sink(const void *sink);

  void bind_sources(const ObjectRecord &record, const ImageRange &image);
  const BoundSource *source_with_id(std::uint16_t control_id) const;
  const BoundSource *source_at(const void *sink) const;
  void raise(const BoundSource &source, int event_index);

  std::unique_ptr<FormObject> form_object_;
  std::vector<BoundSource> sources_;
};

// What the runtime reports for each event it raises: the slot it read and
// whether the event took the default handling (an empty slot).
struct DeliveryReport {
  std::uint16_t control_id;
  int event_index;
  const void *slot;
  bool default_handling;
};

// Installs the observer the runtime calls for each event raised; nullptr for none.
void set_delivery_observer(std::function<void(const DeliveryReport &)> observer);

} // namespace formsrt
