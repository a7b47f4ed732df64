// The picture box control: a child window with a sunken edge that shows its picture
// at natural size from the inner area's top-left pixel, cut off at the edges.
#pragma once

#include <windows.h>

#include <cstdint>

#include "formats/window_description.h"
#include "formsrt/gdi_handle.h"
#include "formsrt/screen_resolution.h"

namespace formsrt {

class Form;

class PictureBox {
public:
  // Decodes the stored picture (FormatError where it is broken), then creates the
  // window as a child of `form`'s window.
  PictureBox(const tavimore::formats::Record &record, Form &form, ScreenResolution resolution);
  ~PictureBox();
  PictureBox(const PictureBox &) = delete;
  PictureBox &operator=(const PictureBox &) = delete;

  std::uint16_t control_id() const { return control_id_; }
  std::uint16_t tab_index() const { return tab_index_; }
  HWND window() const { return window_; }
  // The decoded picture, a 32-bit DIB section; null where none is stored.
  HBITMAP picture() const { return picture_.get(); }
  // Visible, enabled and a tab stop.
  bool can_take_focus() const;

private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void paint();

  Form &form_;
  std::uint16_t control_id_;
  std::uint16_t tab_index_;
  GdiHandle<HBITMAP> picture_;
  SIZE picture_size_{};
  HWND window_ = nullptr;
};

} // namespace formsrt
