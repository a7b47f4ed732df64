#include "formsrt/error_report.h"

#include <windows.h>

#include "formats/format_error.h"
#include "formsrt/project_error.h"
#include "formsrt/runtime_names.h"
#include "formsrt/wide_text.h"

namespace formsrt {
namespace {

std::string what_broke(const std::exception &error) {
  if (const auto *format = dynamic_cast<const tavimore::formats::FormatError *>(&error))
    return "window description, offset " + std::to_string(format->offset()) + ": " + format->rule();
  return error.what(); // a ProjectError names its record and rule
}

} // namespace

std::wstring start_failure_text(const std::exception &error) {
  return std::wstring(kStartFailureIntro) + L"\n\n" + wide_text(what_broke(error));
}

void report_start_failure(const std::exception &error) {
  MessageBoxW(nullptr, start_failure_text(error).c_str(), kStartFailureTitle,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  ExitProcess(kStartFailureExitCode);
}

} // namespace formsrt
