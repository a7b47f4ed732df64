// Placeholder exports; replaced by the runtime.
#include <windows.h>

#include "formsrt/formsrt.h"

FORMSRT_API void __stdcall RuntimeMain(const formsrt::ProjectDescriptor *) { ExitProcess(1); }
FORMSRT_API int __cdecl ExceptHandler(void *, void *, void *, void *) { return 1; }
FORMSRT_API void *__stdcall ObjVar(formsrt::Variant *) { return nullptr; }
FORMSRT_API void __cdecl LateMemCall(void *, const char16_t *, std::int32_t, ...) {}
FORMSRT_API void __stdcall FreeVar(formsrt::Variant *) {}
FORMSRT_API std::int32_t __stdcall EVENT_SINK_QueryInterface(void *, const formsrt::Guid *,
                                                           void **) { return 0; }
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_AddRef(void *) { return 1; }
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_Release(void *) { return 1; }
