/*
 * Registers a window class for the life of a WindowClass object and recognises the windows of that
 * class by its atom.
 */
#include "formsrt/window_class.h"

#include <stdexcept>
#include <string>

namespace formsrt {

HINSTANCE runtime_module() {
  HMODULE module = nullptr;
  // Looking up this function's own address finds the module whether it is a DLL or a program. The
  // reference count stays unchanged, so the handle must not be freed.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&runtime_module), &module);
  return module;
}

WindowClass::WindowClass(const wchar_t *name, WNDPROC procedure, int background) : name_(name) {
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.style = CS_DBLCLKS; // the form and the picture box raise DblClick
  description.lpfnWndProc = procedure;
  description.hInstance = runtime_module();
  description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour here as its index plus one, which keeps index 0 from reading as
  // a null brush.
  description.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
  description.lpszClassName = name;
  atom_ = RegisterClassExW(&description);
  if (atom_ == 0)
    throw std::runtime_error("the window class cannot be registered, error " +
                             std::to_string(GetLastError()));
}

WindowClass::~WindowClass() {
  UnregisterClassW(MAKEINTATOM(atom_), runtime_module());
}

bool WindowClass::holds(HWND window) const {
  return window != nullptr && GetClassLongPtrW(window, GCW_ATOM) == atom_;
}

} // namespace formsrt
