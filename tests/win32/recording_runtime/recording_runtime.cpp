// A formsrt.dll that records what procedures pass to ObjVar, LateMemCall and
// FreeVar. Built for tests only, into bin/recording.
#include <windows.h>

#include <algorithm>
#include <cstdarg>

#include "formsrt/exported_operations.h"
#include "formsrt/runtime_errors.h"
#include "tests/win32/recording_runtime/recorder.h"

namespace {

using namespace tavimore::recording;

// Capacity of the log. Reaching it stops the recording but not the counting or the configured
// behaviour.
constexpr std::uint32_t kMaxCalls = 16;

RecordedCall recorded_calls[kMaxCalls];
std::uint32_t call_count = 0;
Mode mode = Mode::kObjVarRaises;
void *given_object = nullptr;

// The next entry of the log; calls past its capacity are counted, not kept.
RecordedCall *next_call(Operation operation, const void *return_address) {
  // Counted before the capacity check, so a 17th call makes the count 17 and yields null; callers
  // then skip their recording but still raise or return as configured.
  const std::uint32_t index = call_count++;
  if (index >= kMaxCalls)
    return nullptr;
  // Entries are reused after a reconfiguration, so the old contents are wiped; fields that belong
  // to other operations then read as zero.
  RecordedCall *call = &recorded_calls[index];
  *call = RecordedCall{};
  call->operation = operation;
  call->return_address = return_address;
  return call;
}

// Joins two 16-bit fields as they lie in memory: type 2 with a first reserved word of 1 gives
// 0x00010002.
std::uint32_t first_word(const formsrt::Variant *variant) {
  return variant->type | static_cast<std::uint32_t>(variant->reserved1) << 16;
}

// On 32-bit Windows, FS:0 holds the calling thread's newest exception registration record.
const void *handler_chain_head() {
  const void *head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

} // namespace

extern "C" __declspec(dllexport) void __cdecl recorder_configure(Mode new_mode, void *object) {
  mode = new_mode;
  given_object = object;
  // Resetting the count is enough to hide the old entries, because recorder_call checks its index
  // against it.
  call_count = 0;
}

extern "C" __declspec(dllexport) std::uint32_t __cdecl recorder_call_count() {
  return call_count;
}

extern "C" __declspec(dllexport) const RecordedCall *__cdecl recorder_call(std::uint32_t index) {
  // With 20 calls counted, indexes 0 to 15 give entries and 16 gives null, although
  // recorder_call_count says 20.
  return index < std::min(call_count, kMaxCalls) ? &recorded_calls[index] : nullptr;
}

// Never called by the tests: the recording runtime starts no project.
FORMSRT_API void __stdcall RuntimeMain(const formsrt::ProjectDescriptor *) {
  ExitProcess(3);
}

FORMSRT_API int __cdecl ExceptHandler(void *exception_record, void *frame, void *context,
                                      void *dispatcher_context) {
  return formsrt::handle_procedure_frame(
      exception_record, static_cast<formsrt::ProcedureFrame *>(frame), context, dispatcher_context);
}

FORMSRT_API void *__stdcall ObjVar(formsrt::Variant *variant) {
  // The return address is taken here and not in next_call, where it would point into this module
  // instead of the procedure.
  if (RecordedCall *call = next_call(Operation::kObjVar, __builtin_return_address(0))) {
    call->variant = variant;
    call->variant_first_word = first_word(variant);
    call->chain_head = handler_chain_head();
    // Copied by value because the frame lives on the procedure's stack and is gone once an error
    // unwinds it. The head is read as a procedure's frame, so the caller must have linked its own
    // before calling.
    call->frame = *static_cast<const formsrt::ProcedureFrame *>(call->chain_head);
  }
  // The raise comes after the recording, as control does not come back from it. Both other modes
  // return the configured object.
  if (mode == Mode::kObjVarRaises)
    formsrt::raise_runtime_error(formsrt::kErrNoObject);
  return given_object;
}

FORMSRT_API void __cdecl LateMemCall(void *object, const char16_t *name, std::int32_t count, ...) {
  if (RecordedCall *call = next_call(Operation::kLateMemCall, __builtin_return_address(0))) {
    call->object = object;
    // Stops at 15 characters; the wiped entry supplies the closing zero, and a null name leaves an
    // empty one.
    for (std::size_t i = 0; name != nullptr && i < kMaxNameLength && name[i] != 0; ++i)
      call->name[i] = name[i];
    call->count = count;
    std::va_list list;
    va_start(list, count);
    // On this 32-bit target the list is a pointer to the first stack argument after `count`, so
    // variants passed by value lie there like an array.
    const auto *arguments = reinterpret_cast<const formsrt::Variant *>(list);
    va_end(list);
    // `count` is logged in full, but two arguments at most are copied; a negative count copies
    // none.
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(kMaxArguments); ++i)
      call->arguments[i] = arguments[i];
  }
  if (mode == Mode::kLateMemCallRaises)
    formsrt::raise_runtime_error(formsrt::kErrUnknownObject);
}

// Logs the variant without clearing it, so its contents stay as the procedure left them.
FORMSRT_API void __stdcall FreeVar(formsrt::Variant *variant) {
  if (RecordedCall *call = next_call(Operation::kFreeVar, __builtin_return_address(0))) {
    call->variant = variant;
    call->variant_first_word = first_word(variant);
    // Above the frame pointer: the saved EBP, FreeVar's return address, its
    // one argument, then the return address of the block that called FreeVar.
    const auto *frame = static_cast<const void *const *>(__builtin_frame_address(0));
    // Index 3 holds that address only if the calling block had pushed nothing besides the
    // argument.
    call->caller_return_address = frame[3];
  }
}

FORMSRT_API std::int32_t __stdcall EVENT_SINK_QueryInterface(void *, const formsrt::Guid *,
                                                             void **result) {
  *result = nullptr;
  return E_NOINTERFACE;
}
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_AddRef(void *) {
  return 1;
}
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_Release(void *) {
  return 1;
}
