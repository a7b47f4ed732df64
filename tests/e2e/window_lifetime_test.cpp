// The program opens one window, Form1, whatever its command line, once per process, and
// ends when the window closes.
#include <gtest/gtest.h>

#include "tests/e2e/form_layout.h"
#include "tests/e2e/probe.h"

namespace tavimore::e2e {
namespace {

::testing::AssertionResult is_the_only_form_window(const Program &program, HWND form) {
  // Only visible windows count here, so a hidden window of the process does not fail the check.
  // One visible window with another handle than form fails too, and the message then reports 1
  // window.
  const auto windows = visible_top_level_windows(program.id());
  if (windows.size() != 1 || windows.front() != form)
    return ::testing::AssertionFailure()
           << "process " << program.id() << " shows " << windows.size() << " top-level windows";
  const std::wstring caption = window_text(form);
  if (caption != kFormCaption)
    return ::testing::AssertionFailure() << "caption is \"" << caption << "\"";
  const SIZE client = client_size(form);
  // The stored size depends on the DPI, so it is worked out for the DPI the test expects instead
  // of being a fixed pair of numbers.
  const SIZE stored = layout_at(expected_dpi()).client;
  if (client.cx != stored.cx || client.cy != stored.cy)
    return ::testing::AssertionFailure() << "client area is " << client.cx << " x " << client.cy
                                         << ", expected " << stored.cx << " x " << stored.cy;
  return ::testing::AssertionSuccess();
}

class WindowLifetimeWithArguments : public ::testing::TestWithParam<const wchar_t *> {};

TEST_P(WindowLifetimeWithArguments, OpensOneWindowForm1WithTheStoredClientSize) {
  Program program(GetParam());
  ASSERT_TRUE(program.started());
  const HWND form = program.wait_for_form();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(is_the_only_form_window(program, form));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, WindowLifetimeWithArguments,
                         ::testing::Values(L"", L"/s -x file.txt \"two words\" 42"));

TEST(WindowLifetime, TwoCopiesOpenTwoIndependentWindows) {
  Program first;
  Program second;
  ASSERT_TRUE(first.started() && second.started());
  // Two processes alive at once cannot share an id, so equal ids would mean that both objects
  // watch the same process.
  ASSERT_NE(first.id(), second.id());
  const HWND first_form = first.wait_for_form();
  const HWND second_form = second.wait_for_form();
  ASSERT_NE(first_form, nullptr);
  ASSERT_NE(second_form, nullptr);
  EXPECT_NE(first_form, second_form);
  EXPECT_TRUE(is_the_only_form_window(first, first_form));
  EXPECT_TRUE(is_the_only_form_window(second, second_form));

  request_close(first_form);
  ASSERT_TRUE(first.wait_for_end());
  // A limit of 0 asks whether the second copy has ended by now, without sitting out the 15-second
  // default.
  EXPECT_FALSE(second.wait_for_end(0)) << "closing the first window ended the second copy";
  EXPECT_TRUE(is_the_only_form_window(second, second_form));
}

// The ways a user closes the window.
struct Closing {
  const char *name;
  void (*close)(HWND form);
};

void close_button(HWND form) {
  request_close(form);
}
void close_message(HWND form) {
  // Posting returns before the message is handled; the wait for the process to end in the test
  // covers the delay.
  PostMessageW(form, WM_CLOSE, 0, 0);
}
void alt_f4(HWND form) {
  // The result of press_key is not looked at, because the window may go while the keys are still
  // being sent. The test judges the process instead.
  UserInput input(form);
  input.press_key(VK_F4, VK_MENU);
}
// Sent from this process: the window's thread handles them while it waits for a message,
// and no posted message follows.
void sent_close_message(HWND form) {
  DWORD_PTR result = 0;
  // The time limit keeps a window that never answers from blocking the test for good. The reply
  // itself is not examined.
  SendMessageTimeoutW(form, WM_CLOSE, 0, 0, SMTO_NORMAL, kWaitLimitMs, &result);
}
void sent_close_command(HWND form) {
  DWORD_PTR result = 0;
  // Default handling of SC_CLOSE sends WM_CLOSE from inside this call, so closing starts while the
  // thread is still serving a sent message.
  SendMessageTimeoutW(form, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, kWaitLimitMs, &result);
}

class WindowClosing : public ::testing::TestWithParam<Closing> {};

TEST_P(WindowClosing, EndsTheProcessWithExitCodeZeroAndNoWindowLeft) {
  Program program;
  const HWND form = program.wait_for_form();
  ASSERT_NE(form, nullptr);
  GetParam().close(form);
  ASSERT_TRUE(program.wait_for_end()) << "the process still runs after the window closed";
  EXPECT_EQ(program.exit_code(), 0u);
  // This list is not limited to visible windows, so a hidden leftover would show as well.
  EXPECT_TRUE(top_level_windows(program.id()).empty());
  EXPECT_FALSE(IsWindow(form));
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowClosing,
                         ::testing::Values(Closing{"CloseButton", close_button},
                                           Closing{"CloseMessage", close_message},
                                           Closing{"AltF4", alt_f4},
                                           Closing{"SentCloseMessage", sent_close_message},
                                           Closing{"SentCloseCommand", sent_close_command}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tavimore::e2e
