// Placeholder until the event sinks land.
#include "formsrt/exported_operations.h"

namespace formsrt {
std::int32_t sink_query_interface(void *, const Guid *, void **) { return 0; }
std::uint32_t sink_add_ref(void *) { return 1; }
std::uint32_t sink_release(void *) { return 1; }
} // namespace formsrt
