// Addresses in the program that the records refer to, defined outside C++: by
// the assembly files and, for the runtime's operations, by its import library.
#pragma once

#include <cstdint>

extern "C" {
// code_area.S
extern const std::uint8_t code_area_start[];
extern const std::uint8_t code_area_end[];
extern const std::uint8_t error_handler_entry[];
extern const std::uint8_t Form1_ShowModalEntry[];
extern const std::uint8_t Form1_EmptyEntry[];

// form1_description.S
extern const std::uint8_t form1_description[];

// The import thunks of the runtime's event sink operations.
extern const std::uint8_t event_sink_query_interface[] __asm__("_EVENT_SINK_QueryInterface@12");
extern const std::uint8_t event_sink_add_ref[] __asm__("_EVENT_SINK_AddRef@4");
extern const std::uint8_t event_sink_release[] __asm__("_EVENT_SINK_Release@4");
}
