/*
 * Pumps the thread's messages, letting the form take navigation keys before ordinary translation
 * and dispatch.
 */
#include "formsrt/message_loop.h"

#include <windows.h>

#include "formsrt/form.h"

namespace formsrt {

bool run_message_loop(const std::function<bool()> &keep_running) {
  MSG message;
  while (keep_running()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (got == -1)
      return false;
    if (Form::take_navigation_key(message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void wake_message_loop() {
  // WM_NULL asks for no work; its arrival alone makes GetMessageW return, so the loop reaches its
  // condition again.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

} // namespace formsrt
