// The runtime's work behind each export of exports.cpp.
#pragma once

#include <cstdint>
#include <span>

#include "formsrt/formsrt.h"

namespace formsrt {

// startup.cpp
[[noreturn]] void run_project(const ProjectDescriptor *descriptor);

// procedure_frames.cpp: the structured exception handler of a ProcedureFrame.
int handle_procedure_frame(void *exception_record, ProcedureFrame *frame, void *context,
                           void *dispatcher_context);

// variant_services.cpp
void *object_of_variant(Variant *variant);
void call_member(void *object, const char16_t *name, std::span<const Variant> arguments);
void free_variant(Variant *variant);

// event_sinks.cpp: the standard operations of the form object's event sinks.
std::int32_t sink_query_interface(void *sink, const Guid *interface_id, void **result);
std::uint32_t sink_add_ref(void *sink);
std::uint32_t sink_release(void *sink);

} // namespace formsrt
