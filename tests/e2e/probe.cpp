/*
 * Starts the program under test, finds its windows, copies their pixels and sends them keyboard
 * and mouse input, all from a separate process. Program holds the process handles and ends the
 * process in its destructor. UserInput shares input state with the window's thread for as long as
 * it exists, and uses that state to confirm one key or button change before sending the next.
 * Since the other process works at its own pace, most steps here are followed by a wait for their
 * visible effect.
 */
#include "tests/e2e/probe.h"

#include "tests/e2e/dib_pixels.h"

namespace tavimore::e2e {
namespace {

// A key no window of the program reacts to; its state shows that input up to it has been
// taken.
constexpr WORD kMarkerKey = VK_F24;

std::wstring program_path() {
  wchar_t own[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
  std::wstring path(own, length);
  // Keeps the directory and its trailing separator. Without a separator, npos + 1 wraps to 0 and
  // the whole path is erased, leaving the bare file name.
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + L"Tavimore.exe";
}

struct WindowSearch {
  DWORD process_id;
  bool visible_only;
  std::vector<HWND> found;
};

BOOL CALLBACK collect_window(HWND window, LPARAM search_address) {
  auto &search = *reinterpret_cast<WindowSearch *>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.process_id && (!search.visible_only || IsWindowVisible(window)))
    search.found.push_back(window);
  // TRUE keeps the enumeration going, so that all matching windows are collected.
  return TRUE;
}

std::vector<HWND> windows_of(DWORD process_id, bool visible_only) {
  WindowSearch search{process_id, visible_only, {}};
  // EnumWindows returns only after its last callback, so passing the address of a local is sound.
  EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Returns once the window's thread has no sent message and no pending paint left.
void finish_painting(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // WM_NULL does nothing, but an answer shows that the thread is processing sent messages. The
  // limit keeps a hung program from blocking the test for good.
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitLimitMs, &result);
}

ClientPixels copy_client(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  ClientPixels pixels(client.right, client.bottom);
  // A bitmap section cannot be made with a zero width or height, so an empty client area ends
  // here.
  if (pixels.width() == 0 || pixels.height() == 0)
    return pixels;
  BITMAPINFO format = top_down_32_bit_format(pixels.width(), pixels.height());
  HDC window_dc = GetDC(window);
  HDC memory_dc = CreateCompatibleDC(window_dc);
  void *bits = nullptr;
  HBITMAP copy = CreateDIBSection(window_dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory_dc, copy);
  BitBlt(memory_dc, 0, 0, pixels.width(), pixels.height(), window_dc, 0, 0, SRCCOPY);
  GdiFlush();
  const auto *copied = static_cast<const DWORD *>(bits);
  for (int i = 0; i < pixels.width() * pixels.height(); ++i)
    pixels.data()[i] = colour_of_dib_pixel(copied[i]);
  SelectObject(memory_dc, previous);
  DeleteObject(copy);
  DeleteDC(memory_dc);
  ReleaseDC(window, window_dc);
  return pixels;
}

} // namespace

Program::Program(const std::wstring &arguments) {
  const std::wstring path = program_path();
  // The quotes keep a path with spaces together as one argument. The string is not const because
  // CreateProcessW may write to its command line.
  std::wstring command_line = L"\"" + path + L"\"";
  if (!arguments.empty())
    command_line += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info_)) {
    info_ = {};
    return;
  }
  // The program can be waiting for input before its window is visible, so wait_for_form still has
  // to poll.
  WaitForInputIdle(info_.hProcess, kWaitLimitMs);
}

Program::~Program() {
  if (!started())
    return;
  // A limit of 0 only asks whether the process is still running. TerminateProcess does not wait
  // for the end, hence the second wait before the handles are closed.
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 1);
    WaitForSingleObject(info_.hProcess, kWaitLimitMs);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

HWND Program::wait_for_form() const {
  HWND form = nullptr;
  if (!started())
    return nullptr;
  wait_until([&] {
    // There is no break, so of several matching windows the last one enumerated is returned. After
    // a timeout `form` is still nullptr.
    for (HWND window : visible_top_level_windows(id()))
      if (window_text(window) == kFormCaption)
        form = window;
    return form != nullptr;
  });
  return form;
}

bool Program::wait_for_end(DWORD limit_ms) const {
  return started() && WaitForSingleObject(info_.hProcess, limit_ms) == WAIT_OBJECT_0;
}

DWORD Program::exit_code() const {
  // A process that is still running reports STILL_ACTIVE too, so the code means something only
  // after wait_for_end has returned true.
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::vector<HWND> top_level_windows(DWORD process_id) {
  return windows_of(process_id, false);
}

std::vector<HWND> visible_top_level_windows(DWORD process_id) {
  return windows_of(process_id, true);
}

std::vector<HWND> child_windows(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

std::wstring window_text(HWND window) {
  wchar_t text[256] = {};
  const int length = GetWindowTextW(window, text, 256);
  return std::wstring(text, length);
}

SIZE client_size(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0, 0), so right and bottom are the width and height.
  return {client.right, client.bottom};
}

RECT rect_in_parent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // The rectangle is converted as two corner points, hence the count of 2; nullptr as the source
  // means screen coordinates.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

RECT client_rect_in_parent(HWND child) {
  RECT rect{};
  GetClientRect(child, &rect);
  MapWindowPoints(child, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
  return rect;
}

// GetFocus would report only on the calling thread's own input queue, so the window's thread is
// queried instead.
HWND focus_of(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

ClientPixels capture_client(HWND window) {
  bring_to_front(window);
  finish_painting(window);
  ClientPixels last = copy_client(window);
  // The picture counts as settled when two copies in a row are equal. If that does not happen in
  // time, the latest copy is returned all the same. The comparison has to come before `next` is
  // moved from.
  wait_until([&] {
    finish_painting(window);
    ClientPixels next = copy_client(window);
    const bool steady = next == last;
    last = std::move(next);
    return steady;
  });
  return last;
}

void bring_to_front(HWND window) {
  if (GetForegroundWindow() == window)
    return;
  SetForegroundWindow(window);
  wait_until([&] { return GetForegroundWindow() == window; });
}

// Once the threads are attached, they share key state, so GetKeyState on this thread follows the
// input that the window's thread takes.
UserInput::UserInput(HWND window)
    : window_(window), own_thread_(GetCurrentThreadId()),
      window_thread_(GetWindowThreadProcessId(window, nullptr)),
      attached_(AttachThreadInput(own_thread_, window_thread_, TRUE) != FALSE) {}

UserInput::~UserInput() {
  if (attached_)
    AttachThreadInput(own_thread_, window_thread_, FALSE);
}

bool UserInput::press_key(WORD key, WORD held_key) {
  bring_to_front(window_);
  // Shift with Tab becomes Shift down, Tab down, Tab up, Shift up, then the marker key. The chain
  // stops at the first step that is not confirmed.
  return (!held_key || change_key(held_key, true)) && change_key(key, true) &&
         change_key(key, false) && (!held_key || change_key(held_key, false)) && handled_so_far();
}

bool UserInput::click(POINT client_point) {
  bring_to_front(window_);
  POINT screen = client_point;
  ClientToScreen(window_, &screen);
  // The button events carry no position and act wherever the cursor is, so it must be moved first.
  SetCursorPos(screen.x, screen.y);
  return change_left_button(true) && change_left_button(false) && handled_so_far();
}

bool UserInput::change_key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return send_and_wait(input, key, down);
}

bool UserInput::change_left_button(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  return send_and_wait(input, VK_LBUTTON, down);
}

bool UserInput::send_and_wait(INPUT input, WORD key, bool down) {
  // Input may close the window, and then nobody is left to take the rest. That counts as success,
  // here and in the wait below.
  if (!IsWindow(window_))
    return true;
  if (!attached_)
    return false;
  SendInput(1, &input, sizeof input);
  // GetKeyState is negative while a key is down. It changes as messages are taken from the queue,
  // not when the input is sent, so a match shows that this change has been taken.
  return wait_until([&] { return (GetKeyState(key) < 0) == down || !IsWindow(window_); });
}

// The window's thread takes the marker key only after it has handled all input before it.
bool UserInput::handled_so_far() {
  return !IsWindow(window_) || (change_key(kMarkerKey, true) && change_key(kMarkerKey, false));
}

bool set_client_size(HWND window, int width, int height) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const SIZE client = client_size(window);
  // SetWindowPos takes outer sizes, so the frame is measured and added back. An outer width of 328
  // around a client width of 312 means 16 pixels of frame.
  const int frame_width = (outer.right - outer.left) - client.cx;
  const int frame_height = (outer.bottom - outer.top) - client.cy;
  SetWindowPos(window, nullptr, 0, 0, width + frame_width, height + frame_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return wait_until([&] {
    const SIZE now = client_size(window);
    return now.cx == width && now.cy == height;
  });
}

void show_window(HWND window, int command) {
  ShowWindow(window, command);
}

void request_close(HWND window) {
  // The message is posted, so the call returns without waiting for the program to close.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

} // namespace tavimore::e2e
