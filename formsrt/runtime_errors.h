// The errors the runtime raises while serving a procedure.
//
// An error is a structured exception with code kRuntimeErrorCode and two
// parameters: the error number and the address of its message (zero-terminated
// UTF-16, static). It passes through the procedure frames on the stack, whose
// handler cleans each one up, to whoever called the procedure. The runtime's own
// frames between the raise and that procedure are left without running their
// destructors, so raise before anything that needs one is made.
#pragma once

#include "formsrt/formsrt.h"

namespace formsrt {

// Number of exception parameters of a runtime error.
inline constexpr unsigned kRuntimeErrorParameterCount = 2;

// The runtime's message for `number`; a general text for a number it does not know.
const char16_t *runtime_error_message(ErrorNumber number);

// Raises the error `number`. Does not return.
[[noreturn]] void raise_runtime_error(ErrorNumber number);

} // namespace formsrt
