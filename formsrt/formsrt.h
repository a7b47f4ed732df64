// The forms runtime's exported operations, as a program and its procedures call them.
#pragma once

#include <cstdint>

#include "formsrt/project_records.h"

#ifdef FORMSRT_BUILDING_DLL
#define FORMSRT_API extern "C" __declspec(dllexport)
#else
#define FORMSRT_API extern "C" __declspec(dllimport)
#endif

namespace formsrt {

#pragma pack(push, 1)
// The 16-byte tagged value that procedures hand to the runtime.
struct Variant {
  std::uint16_t type;
  std::uint16_t reserved1;
  std::uint16_t reserved2;
  std::uint16_t reserved3;
  union {
    std::int32_t i4;
    void *object;
    std::uint8_t bytes[8];
  };
};
#pragma pack(pop)
static_assert(sizeof(Variant) == 16);

enum VariantType : std::uint16_t {
  kVtEmpty = 0,
  kVtI4 = 3,
  kVtDispatch = 9,
  kVtUnknown = 13,
};

// Errors the runtime raises as structured exceptions with this code. The
// exception's first parameter is the error number, the second the address of
// its message (zero-terminated UTF-16).
inline constexpr std::uint32_t kRuntimeErrorCode = 0xE07A5E01;

enum ErrorNumber : std::uint32_t {
  kErrNoObject = 7101,        // the variant holds no object
  kErrUnknownObject = 7102,   // not an object of this runtime
  kErrUnknownMember = 7103,   // the object has no member of that name
  kErrBadArguments = 7104,    // wrong number or kind of arguments
};

} // namespace formsrt

// Starts the project the descriptor leads to; never returns. Exported by ordinal 100.
FORMSRT_API [[noreturn]] void __stdcall RuntimeMain(const formsrt::ProjectDescriptor *descriptor);

// Structured exception handler of a procedure frame (formsrt::ProcedureFrame).
FORMSRT_API int __cdecl ExceptHandler(void *exception_record, void *frame, void *context,
                                      void *dispatcher_context);

// The object a variant holds; raises kErrNoObject for a variant that holds none.
FORMSRT_API void *__stdcall ObjVar(formsrt::Variant *variant);

// Calls member `name` of a runtime object with `count` Variant arguments passed whole.
FORMSRT_API void __cdecl LateMemCall(void *object, const char16_t *name, std::int32_t count,
                                     ...);

// Releases what a variant holds and leaves it empty.
FORMSRT_API void __stdcall FreeVar(formsrt::Variant *variant);

FORMSRT_API std::int32_t __stdcall EVENT_SINK_QueryInterface(void *sink,
                                                           const formsrt::Guid *interface_id,
                                                           void **result);
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_AddRef(void *sink);
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_Release(void *sink);
