// The recording runtime: a formsrt.dll for tests that logs the calls a
// procedure makes. Its ExceptHandler is the runtime's own frame handler.
// The test finds the recorder's functions with GetProcAddress.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formsrt/formsrt.h"

namespace tavimore::recording {

enum class Operation : std::uint32_t { kObjVar = 1, kLateMemCall = 2, kFreeVar = 3 };

// What the recorded operations do: ObjVar raises kErrNoObject; or ObjVar gives
// the configured object and LateMemCall returns; or ObjVar gives it and
// LateMemCall raises kErrUnknownObject, as the runtime does for an object not
// its own.
enum class Mode : std::uint32_t { kObjVarRaises = 0, kGiveObject = 1, kLateMemCallRaises = 2 };

inline constexpr std::size_t kMaxNameLength = 15;
inline constexpr std::size_t kMaxArguments = 2;

struct RecordedCall {
  Operation operation;
  const void *return_address; // where the call returns to
  // ObjVar and FreeVar
  const formsrt::Variant *variant;
  std::uint32_t variant_first_word; // type and first reserved word on entry
  // ObjVar: the head record of the handler chain, with the two words after it
  const void *chain_head;
  formsrt::ProcedureFrame frame;
  // FreeVar: the return address of the block that called FreeVar
  const void *caller_return_address;
  // LateMemCall
  void *object;
  char16_t name[kMaxNameLength + 1];
  std::int32_t count;
  formsrt::Variant arguments[kMaxArguments];
};

// Sets the operations' behaviour and clears the log.
using ConfigureRecorder = void(__cdecl *)(Mode mode, void *object);
using RecordedCallCount = std::uint32_t(__cdecl *)();
// The call at `index` of the log, or null past its end.
using RecordedCallAt = const RecordedCall *(__cdecl *)(std::uint32_t index);

inline constexpr char kConfigureRecorder[] = "recorder_configure";
inline constexpr char kRecordedCallCount[] = "recorder_call_count";
inline constexpr char kRecordedCallAt[] = "recorder_call";

} // namespace tavimore::recording
