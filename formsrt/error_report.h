// The runtime's reports of a project that cannot be started and of an error that a
// procedure raised: a message box, then the end of the process.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "formsrt/formsrt.h"

namespace formsrt {

// The exit code of a process whose project could not be started.
inline constexpr unsigned kStartFailureExitCode = 3;

// The text that reports `error`: the record, or the offset in the window description,
// and the rule it breaks.
std::wstring start_failure_text(const std::exception &error);

// Shows the report of `error` and ends the process with kStartFailureExitCode.
[[noreturn]] void report_start_failure(const std::exception &error);

// The exit code of a process that a procedure's error ended.
inline constexpr unsigned kProcedureErrorExitCode = 4;

// The text that reports the runtime's error `number`: the number and its message.
std::wstring procedure_error_text(ErrorNumber number);

// What reports an error that a procedure raised and passed on to the runtime.
using ProcedureErrorReporter = std::function<void(ErrorNumber number, const std::wstring &text)>;

// Reports the error `number`: through the installed reporter, which returns, or else
// with a message box and the end of the process with kProcedureErrorExitCode.
void report_procedure_error(ErrorNumber number);

// Installs the reporter in place of the message box and the end; nullptr for none.
void set_procedure_error_reporter(ProcedureErrorReporter reporter);

} // namespace formsrt
