// The form: a top-level window built from its window description's form record,
// with its controls, its event binding and its member Show.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "formats/window_description.h"
#include "formsrt/event_binding.h"
#include "formsrt/formsrt.h"
#include "formsrt/image_range.h"
#include "formsrt/label.h"
#include "formsrt/picture_box.h"
#include "formsrt/runtime_object.h"
#include "formsrt/screen_resolution.h"

namespace formsrt {

class Form : public RuntimeObject {
public:
  // Load: creates the window, not yet visible, then the controls in record order,
  // then connects the events through `object_record`. Throws ProjectError, or
  // FormatError for a broken picture.
  static std::unique_ptr<Form> load(const tavimore::formats::WindowDescription &description,
                                    const ObjectRecord &object_record, const ImageRange &image);
  ~Form() override;

  // Makes the window visible where the window system places a new window.
  void show();
  // Shows the window and runs the message loop until it is hidden or unloaded.
  void show_modal();
  // Releases the window, the controls with their pictures and the form object.
  void unload();
  bool loaded() const { return window_ != nullptr; }

  HWND window() const { return window_; }
  // The form record's stored properties, held with the form while it is loaded;
  // properties 0x19, 0x23 and 0x24 among them set nothing that the window shows.
  const tavimore::formats::Record &stored_record() const { return stored_; }
  const std::vector<std::unique_ptr<PictureBox>> &picture_boxes() const { return picture_boxes_; }
  const std::vector<std::unique_ptr<Label>> &labels() const { return labels_; }

  void invoke_member(std::u16string_view name, std::span<const Variant> arguments) override;

  // Hands a window message to the event binding as raised by the source `control_id`.
  void deliver_event(std::uint16_t control_id, UINT message, WPARAM wparam, LPARAM lparam);

  // Moves the focus for Tab and Shift+Tab pressed in a form's window; false for any
  // other message.
  static bool take_navigation_key(const MSG &message);

private:
  Form(const tavimore::formats::Record &record, ScreenResolution resolution);
  void create_controls(const std::vector<tavimore::formats::Record> &children,
                       ScreenResolution resolution);
  void connect_events(const ObjectRecord &object_record, const ImageRange &image);

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static Form *of_window(HWND window);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  std::uint16_t source_of(UINT message, LPARAM lparam) const;
  void paint();
  void release();

  std::vector<PictureBox *> focus_order() const;
  void focus_control();
  void move_focus(bool backwards);

  tavimore::formats::Record stored_;
  HWND window_ = nullptr;
  HWND last_focus_ = nullptr;
  std::vector<std::unique_ptr<PictureBox>> picture_boxes_;
  std::vector<std::unique_ptr<Label>> labels_;
  std::unique_ptr<EventBinding> events_;
};

} // namespace formsrt
