// A window class of the runtime, registered in the module that holds the runtime for
// as long as the registration object lives.
#pragma once

#include <windows.h>

namespace formsrt {

// The module that holds the runtime's code: formsrt.dll, or a program linking it in.
HINSTANCE runtime_module();

class WindowClass {
public:
  // `background` is a system colour index; the class erases with its current colour.
  // Its windows get double-clicks.
  WindowClass(const wchar_t *name, WNDPROC procedure, int background);
  ~WindowClass();
  WindowClass(const WindowClass &) = delete;
  WindowClass &operator=(const WindowClass &) = delete;

  const wchar_t *name() const { return name_; }
  // Whether `window` is of this class.
  bool holds(HWND window) const;

private:
  const wchar_t *name_;
  ATOM atom_;
};

} // namespace formsrt
