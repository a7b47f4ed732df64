/*
 * Turns a stored record into a child window that paints a decoded bitmap. The constructor prepares
 * the bitmap and the pixel rectangle first, then creates the window with itself as the creation
 * parameter, and the window procedure ties the two together through GWLP_USERDATA. From then on a
 * message goes to the form as an event before the control acts on it. The tie is undone at
 * WM_NCDESTROY, whether the destructor or the parent window started the destruction.
 */
#include "formsrt/picture_box.h"

#include <algorithm>
#include <cstring>

#include "formats/picture_stream.h"
#include "formsrt/colour_values.h"
#include "formsrt/form.h"
#include "formsrt/project_error.h"
#include "formsrt/runtime_names.h"
#include "formsrt/stored_values.h"
#include "formsrt/wide_text.h"
#include "formsrt/window_class.h"

namespace formsrt {
namespace {

namespace property = tavimore::formats::picture_box_property;
using tavimore::formats::PictureValue;
using tavimore::formats::PositionRect;
using tavimore::formats::Record;

constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
constexpr DWORD kExtendedStyle = WS_EX_CLIENTEDGE; // the default sunken edge, 2 pixels
constexpr DWORD kFocusStyles = WS_VISIBLE | WS_DISABLED | WS_TABSTOP;

// The decoded picture as a top-down 32-bit DIB section, whose pixels have the
// picture's 0x00RRGGBB layout.
HBITMAP make_dib(const tavimore::formats::Picture &picture, const Record &record) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the first row in memory the top one, so the decoded rows can be copied
  // in their own order.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr)
    throw ProjectError(record.name, "the picture cannot be held: no bitmap of " +
                                        std::to_string(picture.width) + " x " +
                                        std::to_string(picture.height) + " pixels was made");
  // Rows of 32-bit pixels need no padding, so one copy fills the bitmap: 3 x 2 pixels take 24
  // bytes.
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof picture.pixels[0]);
  return dib;
}

const WindowClass &picture_box_class(WNDPROC procedure) {
  // Built on the first call and shared by later picture boxes; the procedure passed by later calls
  // is ignored.
  static const WindowClass window_class(kPictureBoxWindowClass, procedure, COLOR_BTNFACE);
  return window_class;
}

} // namespace

PictureBox::PictureBox(const Record &record, Form &form, ScreenResolution resolution)
    : form_(form), control_id_(record.control_id) {
  const std::uint16_t *tab_index = stored_value<std::uint16_t>(record, property::TabIndex);
  tab_index_ = tab_index != nullptr ? *tab_index : 0;
  if (const PictureValue *stored = stored_value<PictureValue>(record, property::Picture)) {
    const auto picture = tavimore::formats::read_picture_stream(stored->stream, stored->offset);
    // Without pixels the handle stays null and the size 0 x 0, and painting then fills only the
    // background.
    if (!picture.pixels.empty()) {
      picture_.reset(make_dib(picture, record));
      picture_size_ = {picture.width, picture.height};
    }
  }
  RECT place{};
  if (const PositionRect *stored = stored_value<PositionRect>(record, property::Position))
    place = pixel_rect(stored->left, stored->top, stored->width, stored->height, resolution);
  // The result is not needed: WM_NCCREATE sets window_ during this call, and WM_NCDESTROY clears
  // it if creation fails later. Messages already reach handle() before the call returns, so the
  // members it uses must be set above.
  CreateWindowExW(kExtendedStyle, picture_box_class(window_procedure).name(),
                  wide_text(record.name).c_str(), kStyle, place.left, place.top,
                  place.right - place.left, place.bottom - place.top, form.window(),
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control_id_)), runtime_module(),
                  this);
  if (window_ == nullptr)
    throw ProjectError(record.name,
                       "its window cannot be created, error " + std::to_string(GetLastError()));
}

PictureBox::~PictureBox() {
  // Null when the window went first, for example along with its parent, so it is not destroyed
  // twice.
  if (window_ != nullptr)
    DestroyWindow(window_);
}

bool PictureBox::can_take_focus() const {
  const LONG style = GetWindowLongW(window_, GWL_STYLE);
  // WS_DISABLED is in the mask but not in the expected value, so one comparison demands two bits
  // set and one clear.
  return (style & kFocusStyles) == (WS_VISIBLE | WS_TABSTOP);
}

LRESULT CALLBACK PictureBox::window_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto *self =
        static_cast<PictureBox *>(reinterpret_cast<CREATESTRUCTW *>(lparam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto *self = reinterpret_cast<PictureBox *>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before the tie is made or after it is undone have no object and get default
  // handling.
  if (self == nullptr)
    return DefWindowProcW(window, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT PictureBox::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  form_.deliver_event(control_id_, message, wparam, lparam);
  switch (message) {
  case WM_ERASEBKGND:
    return 1; // painting covers the whole client area
  case WM_PAINT:
    paint();
    return 0;
  case WM_NCDESTROY: {
    // A local copy, because the default procedure still needs the handle after window_ is cleared.
    const HWND window = window_;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// The picture from the client area's top-left pixel, then the background where the
// picture does not reach.
void PictureBox::paint() {
  PAINTSTRUCT paint_info;
  HDC dc = BeginPaint(window_, &paint_info);
  const RECT picture_area = {0, 0, picture_size_.cx, picture_size_.cy};
  RECT shown;
  // Limits the copy to what needs repainting: a 100 x 50 picture and an update rectangle of (80,
  // 40)-(200, 120) give (80, 40)-(100, 50). The picture starts at the client origin, so the same
  // coordinates serve source and target.
  if (picture_ && IntersectRect(&shown, &picture_area, &paint_info.rcPaint)) {
    HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ previous = SelectObject(source, picture_.get());
    BitBlt(dc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, source,
           shown.left, shown.top, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
    // Keeps the background fill below off the pixels just drawn, which would otherwise be painted
    // over.
    ExcludeClipRect(dc, picture_area.left, picture_area.top, picture_area.right,
                    picture_area.bottom);
  }
  const HBRUSH background = CreateSolidBrush(colour_of(kDefaultBackColour));
  FillRect(dc, &paint_info.rcPaint, background);
  DeleteObject(background);
  EndPaint(window_, &paint_info);
}

} // namespace formsrt
