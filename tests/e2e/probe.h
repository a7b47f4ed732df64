// Drives and observes a running Tavimore.exe from outside, as a user and a screen would:
// start, find the window, read its geometry and focus, grab its pixels, send input, close.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tavimore::e2e {

inline constexpr DWORD kWaitLimitMs = 15000;
inline constexpr DWORD kPollMs = 50;

// Calls `done` every kPollMs until it returns true or `limit_ms` have passed.
template <class Condition> bool wait_until(Condition done, DWORD limit_ms = kWaitLimitMs) {
  const ULONGLONG end = GetTickCount64() + limit_ms;
  for (;;) {
    if (done())
      return true;
    if (GetTickCount64() >= end)
      return false;
    Sleep(kPollMs);
  }
}

// A copy of Tavimore.exe, started from the folder of the running test program. Whatever
// is still running at destruction is stopped through the handle of its process id.
class Program {
public:
  explicit Program(const std::wstring &arguments = L"");
  ~Program();
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;

  bool started() const { return info_.hProcess != nullptr; }
  DWORD id() const { return info_.dwProcessId; }
  // The visible top-level window of this process captioned "Form1", or nullptr if none
  // appears within the wait limit.
  HWND wait_for_form() const;
  bool wait_for_end(DWORD limit_ms = kWaitLimitMs) const;
  DWORD exit_code() const;

private:
  PROCESS_INFORMATION info_{};
};

inline constexpr wchar_t kFormCaption[] = L"Form1";

std::vector<HWND> top_level_windows(DWORD process_id);
std::vector<HWND> visible_top_level_windows(DWORD process_id);
std::vector<HWND> child_windows(HWND parent);
std::wstring window_text(HWND window);
SIZE client_size(HWND window);
// The child's outer rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND child);
// The child's client area in its parent's client coordinates.
RECT client_rect_in_parent(HWND child);
// The keyboard focus of the thread that owns `window`.
HWND focus_of(HWND window);

// A copy of a window's client area, one COLORREF a pixel.
class ClientPixels {
public:
  ClientPixels() = default;
  ClientPixels(int width, int height) : width_(width), height_(height), pixels_(width * height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  COLORREF at(int x, int y) const { return pixels_[y * width_ + x]; }
  COLORREF *data() { return pixels_.data(); }
  bool operator==(const ClientPixels &) const = default;

private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

// Brings the window to the front, lets it finish painting, and copies its client area.
ClientPixels capture_client(HWND window);

void bring_to_front(HWND window);

// Keyboard and mouse input to a window of another process, as a user gives it. While it
// lives, this thread shares the window thread's input state, which follows that thread as
// it takes each key and button message: so each change is sent once the one before it has
// been taken.
class UserInput {
public:
  explicit UserInput(HWND window);
  ~UserInput();
  UserInput(const UserInput &) = delete;
  UserInput &operator=(const UserInput &) = delete;

  // Each returns once the window's thread has handled the input, or the window is gone.
  // Presses and releases `key`, with `held_key` (VK_SHIFT, VK_MENU) held down if given.
  bool press_key(WORD key, WORD held_key = 0);
  // Presses and releases the left mouse button at a point of the window's client area.
  bool click(POINT client_point);

private:
  bool change_key(WORD key, bool down);
  bool change_left_button(bool down);
  bool send_and_wait(INPUT input, WORD key, bool down);
  bool handled_so_far();

  HWND window_;
  DWORD own_thread_;
  DWORD window_thread_;
  bool attached_;
};

// Sizes the window so that its client area is width x height; waits until it is.
bool set_client_size(HWND window, int width, int height);
// ShowWindow from outside: SW_MINIMIZE, SW_MAXIMIZE, SW_RESTORE.
void show_window(HWND window, int command);
// Asks the window to close, as its close button does.
void request_close(HWND window);

} // namespace tavimore::e2e
