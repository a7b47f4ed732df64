/*
 * Turns a failure into text, shows it in a message box and ends the process, with one exit code
 * for a failed start and another for a procedure's error. A procedure's error takes another path
 * when a reporter is installed: the reporter gets the number and the text, and control returns to
 * the caller.
 */
#include "formsrt/error_report.h"

#include <windows.h>

#include "formats/format_error.h"
#include "formsrt/project_error.h"
#include "formsrt/runtime_errors.h"
#include "formsrt/runtime_names.h"
#include "formsrt/wide_text.h"

namespace formsrt {
namespace {

std::string what_broke(const std::exception &error) {
  if (const auto *format = dynamic_cast<const tavimore::formats::FormatError *>(&error))
    return "window description, offset " + std::to_string(format->offset()) + ": " + format->rule();
  return error.what(); // a ProjectError names its record and rule
}

void show_report(const std::wstring &text) {
  MessageBoxW(nullptr, text.c_str(), kReportTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Starts empty, which selects the message box. Being a local static, it is built on first use,
// whichever function asks first.
ProcedureErrorReporter &procedure_error_reporter() {
  static ProcedureErrorReporter reporter;
  return reporter;
}

} // namespace

std::wstring start_failure_text(const std::exception &error) {
  return std::wstring(kStartFailureIntro) + L"\n\n" + wide_text(what_broke(error));
}

void report_start_failure(const std::exception &error) {
  show_report(start_failure_text(error));
  // MessageBoxW returns only once the box is dismissed, so the process outlives the report.
  ExitProcess(kStartFailureExitCode);
}

std::wstring procedure_error_text(ErrorNumber number) {
  return std::wstring(kProcedureErrorIntro) + L"\n\nError " + std::to_wstring(number) + L": " +
         reinterpret_cast<const wchar_t *>(runtime_error_message(number));
}

void report_procedure_error(ErrorNumber number) {
  const std::wstring text = procedure_error_text(number);
  if (const ProcedureErrorReporter &reporter = procedure_error_reporter()) {
    reporter(number, text);
    return;
  }
  show_report(text);
  ExitProcess(kProcedureErrorExitCode);
}

void set_procedure_error_reporter(ProcedureErrorReporter reporter) {
  procedure_error_reporter() = std::move(reporter);
}

} // namespace formsrt
