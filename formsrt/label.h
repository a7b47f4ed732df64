// The label control: windowless, drawn on its form's surface beneath the form's
// child windows; it never takes the focus.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "formats/window_description.h"
#include "formsrt/gdi_handle.h"
#include "formsrt/screen_resolution.h"

namespace formsrt {

class Label {
public:
  // Throws ProjectError for a stored value the label cannot take.
  Label(const tavimore::formats::Record &record, ScreenResolution resolution);

  std::uint16_t control_id() const { return control_id_; }
  const std::wstring &caption() const { return caption_; }
  // In the form's client coordinates.
  const RECT &rect() const { return rect_; }
  bool contains(POINT client_point) const { return PtInRect(&rect_, client_point) != FALSE; }

  // Fills the rectangle with the background colour and draws the caption over it.
  void draw(HDC dc) const;

private:
  std::uint16_t control_id_;
  std::wstring caption_;
  std::uint32_t back_colour_;
  RECT rect_;
  UINT alignment_format_; // DT_LEFT, DT_RIGHT or DT_CENTER
  GdiHandle<HFONT> font_;
};

} // namespace formsrt
