// The report of a project that cannot be started: a message box, then the end of
// the process.
#pragma once

#include <exception>
#include <string>

namespace formsrt {

// The exit code of a process whose project could not be started.
inline constexpr unsigned kStartFailureExitCode = 3;

// The text that reports `error`: the record, or the offset in the window description,
// and the rule it breaks.
std::wstring start_failure_text(const std::exception &error);

// Shows the report of `error` and ends the process with kStartFailureExitCode.
[[noreturn]] void report_start_failure(const std::exception &error);

} // namespace formsrt
