// This runtime's events: the event order of each class, which a source's event
// table follows slot by slot, and the events that each window message raises.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>

#include "formsrt/project_records.h"

namespace formsrt {

// Every event of every class; a class raises those its order lists.
enum class Event : std::uint8_t {
  Initialize,
  Load,
  Activate,
  Deactivate,
  GotFocus,
  LostFocus,
  Paint,
  Resize,
  Move,
  Click,
  DblClick,
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  MouseEnter,
  MouseLeave,
  KeyDown,
  KeyPress,
  KeyUp,
  Change,
  AccessKey,
  Validate,
  Scroll,
  ContextMenu,
  HelpRequest,
  DragStart,
  DragOver,
  DragDrop,
  DragEnd,
  ColoursChanged,
  DisplayChanged,
  QueryUnload,
  Unload,
  Terminate,
};

enum class EventClass { Form, Label, PictureBox };

struct EventOrder {
  EventClass event_class;
  Guid class_id;
  std::span<const Event> events; // event k of the class is events[k]
};

// The order of `event_class`.
const EventOrder &event_order(EventClass event_class);

// The order of the class with identifier `class_id`, or null for a class this
// runtime does not know.
const EventOrder *event_order_of(const Guid &class_id);

// The index of `event` in `order`, or -1 when the class has no such event.
int event_index(const EventOrder &order, Event event);

// The events a window message raises, in the order they are raised.
std::span<const Event> events_raised_by(UINT msg, WPARAM wparam);

} // namespace formsrt
