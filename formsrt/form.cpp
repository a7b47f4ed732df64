#include "formsrt/form.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "formsrt/event_orders.h"
#include "formsrt/message_loop.h"
#include "formsrt/project_error.h"
#include "formsrt/runtime_errors.h"
#include "formsrt/runtime_names.h"
#include "formsrt/stored_values.h"
#include "formsrt/wide_text.h"
#include "formsrt/window_class.h"

namespace formsrt {
namespace {

namespace property = tavimore::formats::form_property;
using tavimore::formats::ClassByte;
using tavimore::formats::ClientRect;
using tavimore::formats::Record;

// Sizable frame, caption bar with system menu, minimise, maximise and close; the
// controls' windows are cut out of the form's own drawing.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExtendedStyle = WS_EX_APPWINDOW;

constexpr std::int32_t kShowModeless = 0;
constexpr std::int32_t kShowModal = 1;

const WindowClass &form_class(WNDPROC procedure) {
  static const WindowClass window_class(kFormWindowClass, procedure, COLOR_BTNFACE);
  return window_class;
}

std::string hex_byte(unsigned value) {
  constexpr char digits[] = "0123456789ABCDEF";
  return std::string("0x") + digits[value >> 4 & 0xF] + digits[value & 0xF];
}

void require_class(const Record &record, ClassByte expected, const char *what) {
  if (record.class_byte != static_cast<std::uint8_t>(expected))
    throw ProjectError(record.name,
                       "class byte " + hex_byte(record.class_byte) + " is not " + what);
}

// The client size the record stores, in pixels; nullopt where it stores none.
std::optional<SIZE> stored_client_size(const Record &record, ScreenResolution resolution) {
  const ClientRect *stored = stored_value<ClientRect>(record, property::ClientRect);
  if (stored == nullptr)
    return std::nullopt;
  const RECT pixels = pixel_rect(0, 0, stored->width, stored->height, resolution);
  return SIZE{pixels.right, pixels.bottom};
}

SIZE outer_size(SIZE client) {
  RECT outer = {0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&outer, kStyle, FALSE, kExtendedStyle);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// Corrects the outer size by whatever the frame the window got differs from the one
// AdjustWindowRectEx assumed.
void fit_client_size(HWND window, SIZE client) {
  RECT actual;
  GetClientRect(window, &actual);
  if (actual.right == client.cx && actual.bottom == client.cy)
    return;
  RECT outer;
  GetWindowRect(window, &outer);
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + client.cx - actual.right,
               outer.bottom - outer.top + client.cy - actual.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool is_client_mouse_message(UINT message) {
  return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
         message != WM_MOUSEHWHEEL;
}

// How a call of the member Show wants the form shown.
enum class ShowMode { Modeless, Modal };

// What a late-bound call asks of a form: a way to show it, or the error to raise.
using MemberCall = std::variant<ShowMode, ErrorNumber>;

MemberCall member_call(std::u16string_view name, std::span<const Variant> arguments) {
  if (name != kShowMember)
    return kErrUnknownMember;
  if (arguments.empty())
    return ShowMode::Modeless;
  if (arguments.size() == 1 && arguments[0].type == kVtI4) {
    if (arguments[0].i4 == kShowModeless)
      return ShowMode::Modeless;
    if (arguments[0].i4 == kShowModal)
      return ShowMode::Modal;
  }
  return kErrBadArguments;
}

} // namespace

std::unique_ptr<Form> Form::load(const tavimore::formats::WindowDescription &description,
                                 const ObjectRecord &object_record, const ImageRange &image) {
  require_class(description.form, ClassByte::Form, "that of a form");
  const ScreenResolution resolution = screen_resolution();
  std::unique_ptr<Form> form(new Form(description.form, resolution));
  form->create_controls(description.children, resolution);
  form->connect_events(object_record, image);
  return form;
}

Form::Form(const Record &record, ScreenResolution resolution) : stored_(record) {
  const std::string *caption = stored_value<std::string>(record, property::Caption);
  const std::optional<SIZE> client = stored_client_size(record, resolution);
  const SIZE outer = client ? outer_size(*client) : SIZE{CW_USEDEFAULT, CW_USEDEFAULT};
  CreateWindowExW(kExtendedStyle, form_class(window_procedure).name(),
                  caption != nullptr ? wide_text(*caption).c_str() : L"", kStyle, CW_USEDEFAULT,
                  CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, runtime_module(), this);
  if (window_ == nullptr)
    throw ProjectError(record.name,
                       "its window cannot be created, error " + std::to_string(GetLastError()));
  if (client)
    fit_client_size(window_, *client);
}

Form::~Form() {
  unload();
}

// The form object with its sinks; then the two events of a load that no window
// message raises.
void Form::connect_events(const ObjectRecord &object_record, const ImageRange &image) {
  events_ = std::make_unique<EventBinding>(object_record, image, *this);
  const EventOrder &order = event_order(EventClass::Form);
  for (const Event event : {Event::Initialize, Event::Load})
    events_->raise(kFormSourceId, event_index(order, event));
}

void Form::create_controls(const std::vector<Record> &children, ScreenResolution resolution) {
  for (const Record &child : children) {
    switch (static_cast<ClassByte>(child.class_byte)) {
    case ClassByte::PictureBox:
      picture_boxes_.push_back(std::make_unique<PictureBox>(child, *this, resolution));
      break;
    case ClassByte::Label:
      labels_.push_back(std::make_unique<Label>(child, resolution));
      break;
    default:
      throw ProjectError(child.name, "class byte " + hex_byte(child.class_byte) +
                                         " names no control class of the runtime");
    }
  }
}

void Form::show() {
  if (loaded())
    ShowWindow(window_, SW_SHOWNORMAL);
}

void Form::show_modal() {
  show();
  run_message_loop([this] { return loaded() && IsWindowVisible(window_); });
}

void Form::unload() {
  if (loaded())
    DestroyWindow(window_); // WM_NCDESTROY releases the rest
}

void Form::invoke_member(std::u16string_view name, std::span<const Variant> arguments) {
  const MemberCall call = member_call(name, arguments);
  if (const ErrorNumber *error = std::get_if<ErrorNumber>(&call))
    raise_runtime_error(*error);
  if (std::get<ShowMode>(call) == ShowMode::Modal)
    show_modal();
  else
    show();
}

void Form::deliver_event(std::uint16_t control_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (events_)
    events_->deliver(control_id, message, wparam, lparam);
}

bool Form::take_navigation_key(const MSG &message) {
  if (message.message != WM_KEYDOWN || message.wParam != VK_TAB)
    return false;
  Form *form = of_window(GetAncestor(message.hwnd, GA_ROOT));
  if (form == nullptr)
    return false;
  form->move_focus(GetKeyState(VK_SHIFT) < 0);
  return true;
}

LRESULT CALLBACK Form::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto *self = static_cast<Form *>(reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  Form *self = of_window(window);
  if (self == nullptr)
    return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

Form *Form::of_window(HWND window) {
  if (!form_class(window_procedure).holds(window))
    return nullptr;
  return reinterpret_cast<Form *>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT Form::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  deliver_event(source_of(message, lparam), message, wparam, lparam);
  switch (message) {
  case WM_PAINT:
    paint();
    return 0;
  case WM_ACTIVATE:
    if (LOWORD(wparam) == WA_INACTIVE) {
      const HWND focus = GetFocus();
      last_focus_ = IsChild(window_, focus) ? focus : nullptr;
    }
    break; // the default handling focuses the form, which passes the focus on
  case WM_SETFOCUS:
    focus_control();
    return 0;
  case WM_SYSCOLORCHANGE:
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
  case WM_CLOSE:
    unload();
    return 0;
  case WM_NCDESTROY: {
    const HWND window = window_;
    release();
    return DefWindowProcW(window, message, wparam, lparam);
  }
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// The label on top at a client point of a mouse message, or the form itself.
std::uint16_t Form::source_of(UINT message, LPARAM lparam) const {
  if (!is_client_mouse_message(message))
    return kFormSourceId;
  const POINT point = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  for (auto label = labels_.rbegin(); label != labels_.rend(); ++label)
    if ((*label)->contains(point))
      return (*label)->control_id();
  return kFormSourceId;
}

// Labels are drawn in record order over the erased background; child windows are
// clipped out, so a picture box covers whatever label lies beneath it.
void Form::paint() {
  PAINTSTRUCT paint_info;
  HDC dc = BeginPaint(window_, &paint_info);
  for (const auto &label : labels_)
    label->draw(dc);
  EndPaint(window_, &paint_info);
}

// At WM_NCDESTROY the child windows are gone already. The window may have been closed
// by a sent message, so the loop that waits while the form is loaded is woken.
void Form::release() {
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  events_.reset();
  picture_boxes_.clear();
  labels_.clear();
  last_focus_ = nullptr;
  window_ = nullptr;
  wake_message_loop();
}

// The controls that can take the focus, in tab order; labels never do.
std::vector<PictureBox *> Form::focus_order() const {
  std::vector<PictureBox *> order;
  for (const auto &box : picture_boxes_)
    if (box->can_take_focus())
      order.push_back(box.get());
  std::stable_sort(order.begin(), order.end(), [](const PictureBox *a, const PictureBox *b) {
    return a->tab_index() < b->tab_index();
  });
  return order;
}

// Gives the focus back to the control that last held it, else to the first in tab
// order; with none that can take it the form keeps it.
void Form::focus_control() {
  const std::vector<PictureBox *> order = focus_order();
  if (order.empty())
    return;
  const auto last = std::find_if(order.begin(), order.end(), [this](const PictureBox *box) {
    return box->window() == last_focus_;
  });
  SetFocus((last != order.end() ? *last : order.front())->window());
}

void Form::move_focus(bool backwards) {
  const std::vector<PictureBox *> order = focus_order();
  if (order.empty())
    return;
  const HWND focus = GetFocus();
  const auto current = std::find_if(order.begin(), order.end(), [focus](const PictureBox *box) {
    return box->window() == focus;
  });
  const std::size_t count = order.size();
  std::size_t next;
  if (current == order.end())
    next = backwards ? count - 1 : 0;
  else
    next =
        (static_cast<std::size_t>(current - order.begin()) + (backwards ? count - 1 : 1)) % count;
  SetFocus(order[next]->window());
}

} // namespace formsrt
