// The DLL's exports: each hands over to the runtime's own functions.
#include <cstdarg>

#include "formsrt/exported_operations.h"

// run_project is declared noreturn, so control does not come back to the program that calls this.
FORMSRT_API void __stdcall RuntimeMain(const formsrt::ProjectDescriptor *descriptor) {
  formsrt::run_project(descriptor);
}

FORMSRT_API int __cdecl ExceptHandler(void *exception_record, void *frame, void *context,
                                      void *dispatcher_context) {
  // The frame arrives untyped because Windows calls an x86 exception handler with this signature;
  // the int is the disposition it acts on.
  return formsrt::handle_procedure_frame(exception_record,
                                         static_cast<formsrt::ProcedureFrame *>(frame), context,
                                         dispatcher_context);
}

FORMSRT_API void *__stdcall ObjVar(formsrt::Variant *variant) {
  return formsrt::object_of_variant(variant);
}

FORMSRT_API void __cdecl LateMemCall(void *object, const char16_t *name, std::int32_t count,
                                     ...) {
  // Each argument is a whole Variant on the stack, one after the other.
  std::va_list list;
  va_start(list, count);
  // On 32-bit x86 a va_list is a plain pointer, here to the first byte after count. Variants are
  // 16 bytes, so with a count of 2 the span covers 32 bytes of the caller's stack, which stay in
  // place until this call returns.
  const auto *first = reinterpret_cast<const formsrt::Variant *>(list);
  va_end(list);
  // A negative count becomes an empty span; converted to the span's unsigned size it would be
  // enormous.
  formsrt::call_member(object, name,
                       std::span<const formsrt::Variant>(first, count > 0 ? count : 0));
}

FORMSRT_API void __stdcall FreeVar(formsrt::Variant *variant) { formsrt::free_variant(variant); }

FORMSRT_API std::int32_t __stdcall EVENT_SINK_QueryInterface(void *sink,
                                                           const formsrt::Guid *interface_id,
                                                           void **result) {
  return formsrt::sink_query_interface(sink, interface_id, result);
}
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_AddRef(void *sink) {
  return formsrt::sink_add_ref(sink);
}
FORMSRT_API std::uint32_t __stdcall EVENT_SINK_Release(void *sink) {
  return formsrt::sink_release(sink);
}
