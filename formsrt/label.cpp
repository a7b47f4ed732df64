/*
 * Turns a label's stored record into pixels, a text format, a font, a caption and a colour once,
 * at construction, so that drawing needs no record. Drawing fills the rectangle and then sets the
 * text over it, leaving the device context as it was found.
 */
#include "formsrt/label.h"

#include <string>

#include "formsrt/colour_values.h"
#include "formsrt/project_error.h"
#include "formsrt/stored_values.h"
#include "formsrt/wide_text.h"

namespace formsrt {
namespace {

namespace property = tavimore::formats::label_property;
using tavimore::formats::ColourValue;
using tavimore::formats::PositionRect;
using tavimore::formats::Record;

constexpr int kDefaultFontPoints = 8;
constexpr int kPointsPerInch = 72;

UINT alignment_format(const Record &record) {
  const std::uint8_t *alignment = stored_value<std::uint8_t>(record, property::Alignment);
  // A missing property counts as 0, left, so the throw below is reached only with a non-null
  // pointer.
  switch (alignment != nullptr ? *alignment : 0) {
  case 0:
    return DT_LEFT;
  case 1:
    return DT_RIGHT;
  case 2:
    return DT_CENTER;
  }
  throw ProjectError(record.name, "Alignment " + std::to_string(*alignment) +
                                      " is none of 0 (left), 1 (right) and 2 (centre)");
}

RECT position(const Record &record, ScreenResolution resolution) {
  const PositionRect *stored = stored_value<PositionRect>(record, property::Position);
  if (stored == nullptr)
    return {};
  return pixel_rect(stored->left, stored->top, stored->width, stored->height, resolution);
}

// The GUI's default sans-serif face at 8 points at the screen's resolution, drawn
// without smoothing so that each pixel is text or background.
HFONT make_default_font(ScreenResolution resolution) {
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  // A negative height asks for character height without internal leading. At 96 dpi, 8 * 96 / 72
  // is 10.67, which MulDiv rounds to 11, giving -11.
  face.lfHeight = -MulDiv(kDefaultFontPoints, resolution.y, kPointsPerInch);
  // Zero lets the font mapper choose a width that suits the new height.
  face.lfWidth = 0;
  face.lfQuality = NONANTIALIASED_QUALITY;
  return CreateFontIndirectW(&face);
}

} // namespace

Label::Label(const Record &record, ScreenResolution resolution)
    : control_id_(record.control_id), rect_(position(record, resolution)),
      alignment_format_(alignment_format(record)), font_(make_default_font(resolution)) {
  if (const std::string *caption = stored_value<std::string>(record, property::Caption))
    caption_ = wide_text(*caption);
  const ColourValue *back_colour = stored_value<ColourValue>(record, property::BackColor);
  back_colour_ = back_colour != nullptr ? back_colour->value : kDefaultBackColour;
}

void Label::draw(HDC dc) const {
  const int saved = SaveDC(dc);
  SetBkColor(dc, colour_of(back_colour_));
  // With no text, ETO_OPAQUE just fills the rectangle in the background colour, so no brush has to
  // be created and freed.
  ExtTextOutW(dc, rect_.left, rect_.top, ETO_OPAQUE, &rect_, nullptr, 0, nullptr);
  SetBkMode(dc, TRANSPARENT);
  // Looked up at each draw, so the repaint after a system colour change picks up the new colour.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  SelectObject(dc, font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT));
  RECT text_area = rect_;
  // DT_NOPREFIX shows an ampersand as itself instead of underlining the next character.
  DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text_area,
            DT_TOP | DT_WORDBREAK | DT_NOPREFIX | alignment_format_);
  // Also takes the label's font out of the context, as a font must not be deleted while selected.
  RestoreDC(dc, saved);
}

} // namespace formsrt
