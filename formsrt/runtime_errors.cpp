/*
 * Looks up the text for a runtime error number and raises the number and the text's address
 * together as one structured exception.
 */
#include "formsrt/runtime_errors.h"

#include <windows.h>

#include <iterator>

namespace formsrt {
namespace {

struct ErrorText {
  ErrorNumber number;
  const char16_t *message;
};

constexpr ErrorText kErrorTexts[] = {
    {kErrNoObject, u"This variable does not refer to an object."},
    {kErrUnknownObject, u"The object referred to is not one of this program's objects."},
    {kErrUnknownMember, u"The object has no member of this name."},
    {kErrBadArguments, u"The member was given the wrong number or kind of arguments."},
};

constexpr const char16_t *kUnknownErrorText = u"An error occurred in the forms runtime.";

} // namespace

const char16_t *runtime_error_message(ErrorNumber number) {
  // The first match wins, so a number needs just one entry; a number without an entry gets the
  // general text, never null.
  for (const ErrorText &text : kErrorTexts)
    if (text.number == number)
      return text.message;
  return kUnknownErrorText;
}

void raise_runtime_error(ErrorNumber number) {
  // Only the address of the text travels with the exception, so the text must be static to outlast
  // the frames being left.
  const ULONG_PTR parameters[kRuntimeErrorParameterCount] = {
      number, reinterpret_cast<ULONG_PTR>(runtime_error_message(number))};
  RaiseException(kRuntimeErrorCode, EXCEPTION_NONCONTINUABLE, std::size(parameters), parameters);
  // RaiseException does not return for a noncontinuable exception.
  __builtin_unreachable();
}

} // namespace formsrt
