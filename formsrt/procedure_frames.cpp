// The structured exception handler of a procedure frame.
//
// A procedure links the handler record (frame words 1 and 2) into the thread's
// chain and stores the address of its procedure descriptor in the frame. When
// an error passes the frame, the first pass goes on searching, and on the
// unwinding pass the handler runs the procedure's clean-up block, once, with
// the procedure's frame current, then lets the unwind go on to the caller.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "formsrt/exported_operations.h"

// call_cleanup.S
extern "C" void run_cleanup_block(const void *cleanup, void *frame_base);

namespace formsrt {
namespace {

// Words of the handler record itself (link and handler).
constexpr std::size_t kHandlerRecordBytes = 8;
// Frame words after the handler record: the saved stack position and the
// descriptor reference.
constexpr std::uint16_t kFrameWordsAfterRecord = 2;

const IMAGE_NT_HEADERS32 &image_headers(HMODULE module) {
  const auto *base = reinterpret_cast<const std::uint8_t *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  return *reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
}

HMODULE module_holding(const void *address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

// Offset of [address, address + size) in the module's image, or -1 when the
// range does not lie wholly inside it.
std::int64_t image_offset(HMODULE module, const void *address, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(module);
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const std::size_t image_size = image_headers(module).OptionalHeader.SizeOfImage;
  if (at < begin || size > image_size || at - begin > image_size - size)
    return -1;
  return static_cast<std::int64_t>(at - begin);
}

bool lies_in_code(HMODULE module, const void *address) {
  const std::int64_t offset = image_offset(module, address, 1);
  if (offset < 0)
    return false;
  const IMAGE_NT_HEADERS32 &headers = image_headers(module);
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(&headers);
  for (unsigned i = 0; i < headers.FileHeader.NumberOfSections; ++i, ++section) {
    const std::uint32_t size = section->Misc.VirtualSize;
    if (offset >= section->VirtualAddress && offset - section->VirtualAddress < size)
      return (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
  }
  return false;
}

// The frame's procedure descriptor when it is one the handler can act on: it
// lies in a loaded module, names two frame words after the handler record, and
// its clean-up block lies in that module's code. Otherwise null.
const ProcedureDescriptor *checked_descriptor(const ProcedureFrame &frame) {
  const ProcedureDescriptor *descriptor = frame.descriptor;
  const HMODULE module = module_holding(descriptor);
  if (module == nullptr || image_offset(module, descriptor, sizeof(*descriptor)) < 0)
    return nullptr;
  if (descriptor->frame_words != kFrameWordsAfterRecord)
    return nullptr;
  if (!lies_in_code(module, descriptor->cleanup))
    return nullptr;
  return descriptor;
}

void run_cleanup_once(ProcedureFrame *frame) {
  const ProcedureDescriptor *descriptor = checked_descriptor(*frame);
  if (descriptor == nullptr)
    return;
  // Taken before the block runs, so that no second unwind runs it again.
  frame->descriptor = nullptr;
  auto *frame_base = reinterpret_cast<std::uint8_t *>(frame) + kHandlerRecordBytes +
                     descriptor->frame_words * sizeof(std::uint32_t);
  run_cleanup_block(descriptor->cleanup, frame_base);
}

} // namespace

int handle_procedure_frame(void *exception_record, ProcedureFrame *frame, void *, void *) {
  const auto *record = static_cast<const EXCEPTION_RECORD *>(exception_record);
  if (IS_UNWINDING(record->ExceptionFlags))
    run_cleanup_once(frame);
  return ExceptionContinueSearch;
}

} // namespace formsrt
