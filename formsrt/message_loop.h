// The message loop of the runtime's one thread.
#pragma once

#include <functional>

namespace formsrt {

// Gets and dispatches the thread's messages while `keep_running` holds, checking
// it before each wait. Returns false when WM_QUIT ended the loop; the quit message
// is posted again so that an enclosing loop ends too.
bool run_message_loop(const std::function<bool()> &keep_running);

// Makes a loop of this thread that waits for a message check `keep_running` again:
// for a change made while a sent message was handled, which no posted message follows.
void wake_message_loop();

} // namespace formsrt
