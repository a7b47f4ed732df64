/*
 * Holds the fixed tables that tell which slot an event has in a class and which events a window
 * message raises. For a delivery, events_raised_by gives the events and event_index turns each
 * into a slot index, or -1 where the class lacks it. event_order_of finds a class's order from a
 * stored class identifier.
 */
#include "formsrt/event_orders.h"

#include "formsrt/runtime_classes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace formsrt {
namespace {

using enum Event;

// An event's position here is its slot index in stored event tables: Initialize 0, Load 1, Click
// 9. Moving an entry would make existing tables answer the wrong event.
constexpr std::array kFormEvents = {
    Initialize,  Load,       Activate,   Deactivate, GotFocus,  LostFocus,      Paint,
    Resize,      Move,       Click,      DblClick,   MouseDown, MouseUp,        MouseMove,
    MouseWheel,  MouseEnter, MouseLeave, KeyDown,    KeyPress,  KeyUp,          ContextMenu,
    HelpRequest, DragStart,  DragOver,   DragDrop,   DragEnd,   ColoursChanged, DisplayChanged,
    QueryUnload, Unload,     Terminate,
};
// Catches an added or lost entry, but not two that changed places.
static_assert(kFormEvents.size() == kFormEventCount);

// Indexes hold for one class only: Click is 0 here, 9 for a Form and 1 for a PictureBox.
constexpr std::array kLabelEvents = {
    Click,      MouseDown, MouseUp,   MouseMove,   DblClick,    MouseEnter,
    MouseLeave, Change,    AccessKey, ContextMenu, HelpRequest, DragStart,
    DragOver,   DragDrop,  DragEnd,   Resize,      Move,        ColoursChanged,
};
static_assert(kLabelEvents.size() == kLabelEventCount);

constexpr std::array kPictureBoxEvents = {
    Paint,      Click,      DblClick, MouseDown, MouseUp,        MouseMove,   MouseWheel,
    MouseEnter, MouseLeave, KeyDown,  KeyPress,  KeyUp,          GotFocus,    LostFocus,
    Validate,   Resize,     Move,     Change,    Scroll,         ContextMenu, HelpRequest,
    DragStart,  DragOver,   DragDrop, DragEnd,   ColoursChanged,
};
static_assert(kPictureBoxEvents.size() == kPictureBoxEventCount);

const std::array<EventOrder, 3> kEventOrders = {{
    {EventClass::Form, kFormClassId, kFormEvents},
    {EventClass::Label, kLabelClassId, kLabelEvents},
    {EventClass::PictureBox, kPictureBoxClassId, kPictureBoxEvents},
}};

// What each window message raises. WM_ACTIVATE is told apart by its wparam.
struct MessageEvents {
  UINT msg;
  std::array<Event, 2> events;
  // Where one event is listed, the second element is zero-filled and so equals Initialize; only
  // the first count elements may be used.
  std::size_t count;
};

constexpr std::array<MessageEvents, 17> kMessageEvents = {{
    {WM_LBUTTONDOWN, {MouseDown}, 1},
    {WM_RBUTTONDOWN, {MouseDown}, 1},
    {WM_MBUTTONDOWN, {MouseDown}, 1},
    {WM_LBUTTONUP, {MouseUp, Click}, 2},
    {WM_RBUTTONUP, {MouseUp}, 1},
    {WM_MBUTTONUP, {MouseUp}, 1},
    {WM_LBUTTONDBLCLK, {DblClick}, 1},
    {WM_MOUSEMOVE, {MouseMove}, 1},
    {WM_KEYDOWN, {KeyDown}, 1},
    {WM_CHAR, {KeyPress}, 1},
    {WM_KEYUP, {KeyUp}, 1},
    {WM_SETFOCUS, {GotFocus}, 1},
    {WM_KILLFOCUS, {LostFocus}, 1},
    {WM_PAINT, {Paint}, 1},
    {WM_SIZE, {Resize}, 1},
    {WM_CLOSE, {QueryUnload}, 1},
    {WM_DESTROY, {Unload}, 1},
}};

// Kept in static storage because events_raised_by returns spans over them.
constexpr std::array kActivated = {Activate};
constexpr std::array kDeactivated = {Deactivate};

} // namespace

// Each EventClass value needs an entry in kEventOrders, since the search result is dereferenced
// directly.
const EventOrder &event_order(EventClass event_class) {
  return *std::find_if(kEventOrders.begin(), kEventOrders.end(),
                       [&](const EventOrder &order) { return order.event_class == event_class; });
}

const EventOrder *event_order_of(const Guid &class_id) {
  for (const EventOrder &order : kEventOrders)
    if (same_guid(order.class_id, class_id))
      return &order;
  return nullptr;
}

int event_index(const EventOrder &order, Event event) {
  const auto found = std::find(order.events.begin(), order.events.end(), event);
  return found == order.events.end() ? -1 : static_cast<int>(found - order.events.begin());
}

std::span<const Event> events_raised_by(UINT msg, WPARAM wparam) {
  // The low word of wparam holds the activation state; the high word tells whether the window is
  // minimised and must not enter the comparison.
  if (msg == WM_ACTIVATE)
    return LOWORD(wparam) == WA_INACTIVE ? std::span<const Event>(kDeactivated)
                                         : std::span<const Event>(kActivated);
  for (const MessageEvents &entry : kMessageEvents)
    if (entry.msg == msg)
      return std::span<const Event>(entry.events.data(), entry.count);
  return {};
}

} // namespace formsrt
