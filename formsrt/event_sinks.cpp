// The standard operations of the form object's event sinks. A sink answers for
// the unknown interface and for its source's class identifier. The references
// it hands out are counted on the form object, whose lifetime is the form's:
// Release never frees it.
#include <windows.h>

#include <cstring>

#include "formsrt/exported_operations.h"
#include "formsrt/form_object.h"
#include "formsrt/runtime_classes.h"

namespace formsrt {
namespace {

bool answers_for(const EventSourceRecord &source, const Guid &interface_id) {
  return same_guid(interface_id, kUnknownInterfaceId) || same_guid(interface_id, *source.class_id);
}

} // namespace

std::int32_t sink_query_interface(void *sink, const Guid *interface_id, void **result) {
  if (result == nullptr)
    return E_POINTER;
  *result = nullptr;
  const std::optional<SinkOwner> owner = owner_of_sink(sink);
  if (!owner)
    return E_POINTER;
  if (interface_id == nullptr || !answers_for(*owner->source, *interface_id))
    return E_NOINTERFACE;
  *result = sink;
  ++owner->form_object->sink_references;
  return S_OK;
}

std::uint32_t sink_add_ref(void *sink) {
  const std::optional<SinkOwner> owner = owner_of_sink(sink);
  return owner ? ++owner->form_object->sink_references : 0;
}

std::uint32_t sink_release(void *sink) {
  const std::optional<SinkOwner> owner = owner_of_sink(sink);
  if (!owner)
    return 0;
  std::uint32_t &references = owner->form_object->sink_references;
  if (references > 0)
    --references;
  return references;
}

} // namespace formsrt
