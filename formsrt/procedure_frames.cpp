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
#include <optional>

#include "formsrt/exported_operations.h"
#include "formsrt/image_range.h"

// call_cleanup.S
extern "C" void run_cleanup_block(const void *cleanup, void *frame_base);

namespace formsrt {
namespace {

// Words of the handler record itself (link and handler).
constexpr std::size_t kHandlerRecordBytes = 8;
// Frame words after the handler record: the saved stack position and the
// descriptor reference.
constexpr std::uint16_t kFrameWordsAfterRecord = 2;

// The frame's procedure descriptor when it is one the handler can act on: it
// lies in a loaded module, names two frame words after the handler record, and
// its clean-up block lies in that module's code. Otherwise null.
const ProcedureDescriptor *checked_descriptor(const ProcedureFrame &frame) {
  const ProcedureDescriptor *descriptor = frame.descriptor;
  const std::optional<ImageRange> image = ImageRange::containing_module(descriptor);
  if (!image || !image->contains(descriptor, sizeof(*descriptor)))
    return nullptr;
  if (descriptor->frame_words != kFrameWordsAfterRecord)
    return nullptr;
  if (!image->contains(descriptor->cleanup, 1) || !lies_in_module_code(descriptor->cleanup))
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
