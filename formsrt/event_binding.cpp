/*
 * Checks a form's object record and event tables once, at construction, then raises events by
 * calling the entries those tables name. The constructor fills sources_ and puts each source's
 * method table into its sink cell; deliver turns a window message into event indexes, and raise
 * reads the slot, tells the observer and calls the entry. owner_of_sink goes the other way, from a
 * sink address to its form object and record, through the list of live bindings. The sources keep
 * pointers into the project's records and tables, which must therefore outlive the binding.
 */
#include "formsrt/event_binding.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "formsrt/error_report.h"
#include "formsrt/event_orders.h"
#include "formsrt/form_object.h"
#include "formsrt/guarded_call.h"
#include "formsrt/project_error.h"

namespace formsrt {
namespace {

// Calls what a non-empty slot names, the adjusting entry of a procedure, with the
// sink reference. A runtime error that the procedure passes on is taken here, once
// the procedure's frame has been cleaned up, and reported; any other exception
// passes on.
void call_bound_entry(const void *entry, void *sink_reference) {
  GuardedOutcome outcome{};
  // Set before the call, as it names the exception code to be taken here; the error number is read
  // from the parameters only after a nonzero result.
  outcome.caught_code = kRuntimeErrorCode;
  if (guarded_call(reinterpret_cast<GuardedProcedure>(const_cast<void *>(entry)),
                   reinterpret_cast<std::uintptr_t>(sink_reference), &outcome) != 0)
    report_procedure_error(static_cast<ErrorNumber>(outcome.parameters[0]));
}

// The pointers are not owned: a binding enters itself at the end of its constructor and leaves in
// its destructor.
std::vector<const EventBinding *> &live_bindings() {
  static std::vector<const EventBinding *> bindings;
  return bindings;
}

std::function<void(const DeliveryReport &)> &delivery_observer() {
  static std::function<void(const DeliveryReport &)> observer;
  return observer;
}

void check(bool holds, const std::string &record, const char *rule) {
  if (!holds)
    throw ProjectError(record, rule);
}

std::string source_name(std::size_t index) {
  return "event source " + std::to_string(index);
}

const EventTableHead &checked_event_table(const EventSourceRecord &source, const ImageRange &image,
                                          const std::string &name) {
  const std::string table = name + " event table";
  // The event count has already been matched with the class's order, so the product stays small:
  // for a Label the range is the head and 18 slots.
  image.require(source.event_table, sizeof(EventTableHead) + source.event_count * sizeof(void *),
                table.c_str());
  return *static_cast<const EventTableHead *>(source.event_table);
}

// References are compared by address, so a table made for another source fails even if its
// contents are equal.
void check_table_head(const EventTableHead &head, const EventSourceRecord &source,
                      const ObjectRecord &record, const ImageRange &image,
                      const std::string &name) {
  check(head.source == &source, name, "its event table refers to another event source");
  check(head.object_record == &record, name, "its event table refers to another object record");
  for (const void *operation : {head.query_interface, head.add_ref, head.release})
    check(image.contains(operation, 1), name,
          "its event table names a sink operation outside the program image");
}

// A null slot is valid and means that the event has no procedure. For the others, the entry's
// first byte must lie in the image.
void check_slots(const void *const *slots, std::size_t count, const ImageRange &image,
                 const std::string &name) {
  for (std::size_t k = 0; k < count; ++k)
    check(slots[k] == nullptr || image.contains(slots[k], 1), name,
          "a slot of its event table names an entry outside the program image");
}

const EventOrder &checked_event_order(const EventSourceRecord &source, const ImageRange &image,
                                      const std::string &name) {
  const std::string class_id = name + " class identifier";
  const Guid &id = image.record<Guid>(source.class_id, class_id.c_str());
  const EventOrder *order = event_order_of(id);
  check(order != nullptr, name, "names a class this runtime does not know");
  check(source.event_count == order->events.size(), name,
        "its event count differs from the event count of its class");
  // Together with the next check, this makes class Form and kFormSourceId imply each other. As
  // control ids are also distinct, exactly one source is the form's own.
  check(source.control_id == kFormSourceId || order->event_class != EventClass::Form, name,
        "a source of class Form carries a control id");
  check(source.control_id != kFormSourceId || order->event_class == EventClass::Form, name,
        "the source without a control id is not of class Form");
  return *order;
}

template <typename Key, typename Sources, typename KeyOf>
bool all_distinct(const Sources &sources, KeyOf key_of) {
  // Sorting a copy of the keys brings equal ones together, 8, 4, 8 becoming 4, 8, 8, and leaves
  // the sources in their stored order.
  std::vector<Key> keys;
  for (const auto &source : sources)
    keys.push_back(key_of(source));
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

} // namespace

EventBinding::EventBinding(const ObjectRecord &record, const ImageRange &image, RuntimeObject &form)
    : form_object_(std::make_unique<FormObject>()) {
  image.require(&record, sizeof(record), "object record");
  bind_sources(record, image);
  form_object_->form = &form;
  // The cells are written only after bind_sources has accepted every position as aligned, inside
  // the cell area and unshared, so no write can overwrite another source's cell.
  for (const BoundSource &source : sources_)
    form_object_->sink_cell(source.record->sink_position) = source.method_table;
  // Comes last because a constructor that throws runs no destructor, and an entry made earlier
  // would then stay behind as a dangling pointer.
  live_bindings().push_back(this);
}

EventBinding::~EventBinding() {
  std::erase(live_bindings(), this);
}

void EventBinding::bind_sources(const ObjectRecord &record, const ImageRange &image) {
  const std::uint32_t count = record.event_source_count;
  // Each source needs a cell of its own, hence the upper limit, which also bounds the size
  // computed for the range check below.
  check(count >= 1 && count <= FormObject::kSinkCellCount, "object record",
        "its event-source count is not between 1 and the form object's sink cell count");
  check(record.event_sources_again == record.event_sources, "object record",
        "its two references to the event sources differ");
  image.require(record.event_sources, count * sizeof(EventSourceRecord), "event sources");

  for (std::size_t i = 0; i < count; ++i) {
    const EventSourceRecord &source = record.event_sources[i];
    const std::string name = source_name(i);
    const EventOrder &order = checked_event_order(source, image, name);
    check(FormObject::is_sink_position(source.sink_position), name,
          "its sink position is not a 4-aligned cell of the form object's sink cells");
    const EventTableHead &head = checked_event_table(source, image, name);
    check_table_head(head, source, record, image, name);
    // The slots start directly behind the table's head, in the range that checked_event_table has
    // already required.
    const auto *slots = reinterpret_cast<const void *const *>(&head + 1);
    check_slots(slots, source.event_count, image, name);
    // The method table is the address of the head's query_interface member, so code that follows a
    // sink cell arrives at the sink operations.
    sources_.push_back({&source, &order, &head.query_interface, slots});
  }

  const auto sink_position = [](const BoundSource &s) { return s.record->sink_position; };
  const auto control_id = [](const BoundSource &s) { return s.record->control_id; };
  check(all_distinct<std::uint32_t>(sources_, sink_position), "object record",
        "two event sources share a sink position");
  check(all_distinct<std::uint16_t>(sources_, control_id), "object record",
        "two event sources share a control id");
  check(source_with_id(kFormSourceId) != nullptr, "object record",
        "no event source is the form's own");
}

void *EventBinding::form_reference() {
  return form_object_.get();
}

void EventBinding::deliver(std::uint16_t control_id, UINT msg, WPARAM wparam, LPARAM) {
  const BoundSource *source = source_with_id(control_id);
  if (source == nullptr)
    return;
  // One message can raise two events: WM_LBUTTONUP on a Label raises MouseUp, index 2, then Click,
  // index 0. Events missing from the class's order are skipped, such as Paint for a Label.
  for (Event event : events_raised_by(msg, wparam)) {
    const int index = event_index(*source->order, event);
    if (index >= 0)
      raise(*source, index);
  }
}

void EventBinding::raise(std::uint16_t control_id, int event_index) {
  const BoundSource *source = source_with_id(control_id);
  if (source != nullptr && event_index >= 0 &&
      static_cast<std::size_t>(event_index) < source->order->events.size())
    raise(*source, event_index);
}

void EventBinding::raise(const BoundSource &source, int event_index) {
  const void *const *slot = &source.slots[event_index];
  const bool default_handling = *slot == nullptr;
  // The observer is told before the call, and of empty slots too. It gets the address of the slot,
  // not the entry stored there.
  if (const auto &observer = delivery_observer())
    observer({source.record->control_id, event_index, slot, default_handling});
  if (default_handling)
    return;
  // The sink position counts bytes, hence the byte pointer: position 8 gives the form object's
  // address plus 8. The procedure receives the address of the cell, not the method table held in
  // it.
  auto *sink_reference =
      reinterpret_cast<std::uint8_t *>(form_object_.get()) + source.record->sink_position;
  call_bound_entry(*slot, sink_reference);
}

// Control ids are distinct, so the first match is the only one. The pointer stays valid because
// sources_ no longer grows after construction.
const EventBinding::BoundSource *EventBinding::source_with_id(std::uint16_t control_id) const {
  const auto found = std::find_if(sources_.begin(), sources_.end(), [&](const BoundSource &s) {
    return s.record->control_id == control_id;
  });
  return found == sources_.end() ? nullptr : &*found;
}

// The source whose sink cell `sink` is: the cell must hold a source's method
// table, and that source's sink position must lead back to the same cell.
const EventBinding::BoundSource *EventBinding::source_at(const void *sink) const {
  const auto *begin = reinterpret_cast<const std::uint8_t *>(form_object_.get());
  const auto *at = static_cast<const std::uint8_t *>(sink);
  // The address may come from anywhere, so its range and alignment are checked before the cell is
  // read.
  if (at < begin || at >= begin + FormObject::kSize ||
      !FormObject::is_sink_position(static_cast<std::uint32_t>(at - begin)))
    return nullptr;
  const void *method_table = *static_cast<const void *const *>(sink);
  for (const BoundSource &source : sources_)
    if (source.method_table == method_table && begin + source.record->sink_position == at)
      return &source;
  return nullptr;
}

// Form objects occupy separate memory, so at most one live binding can claim the address; nullopt
// means that none does.
std::optional<SinkOwner> owner_of_sink(const void *sink) {
  for (const EventBinding *binding : live_bindings())
    if (const EventBinding::BoundSource *source = binding->source_at(sink))
      return SinkOwner{binding->form_object_.get(), source->record};
  return std::nullopt;
}

void set_delivery_observer(std::function<void(const DeliveryReport &)> observer) {
  delivery_observer() = std::move(observer);
}

} // namespace formsrt
