// The fixture of the window tests: a freshly started Tavimore.exe with its window found.
#pragma once

#include <gtest/gtest.h>

#include "tests/e2e/banner_picture.h"
#include "tests/e2e/form_drawing.h"
#include "tests/e2e/form_layout.h"
#include "tests/e2e/probe.h"

namespace tavimore::e2e {

class FormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(program_.started()) << "Tavimore.exe could not be started";
    form_ = program_.wait_for_form();
    ASSERT_NE(form_, nullptr) << "no visible window captioned Form1 appeared";
  }

  // The form's one child window, the picture box; nullptr unless there is exactly one.
  HWND picture_box() const {
    const auto children = child_windows(form_);
    return children.size() == 1 ? children.front() : nullptr;
  }

  Program program_;
  HWND form_ = nullptr;
  const FormLayout layout_ = layout_at(expected_dpi());
};

} // namespace tavimore::e2e
