// Calls a stdcall procedure of one argument under a structured exception
// handler of its own, so that an exception raised inside reaches the caller:
// the runtime calls bound event procedures through it, and tests call
// procedures through it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace formsrt {

struct GuardedOutcome {
  std::uint32_t result;         // EAX, when the procedure returned
  std::uint32_t exception_code; // when an exception passed
  std::uint32_t parameter_count;
  std::uint32_t parameters[2];
  const void *chain_head_after_return; // the thread's handler chain right after the return
  const void *guard_record;            // the guard's own handler record
  std::uint32_t stack_balanced;        // 1 when the procedure popped exactly its argument
  std::uint32_t caught_code;           // set by the caller: the one code the guard takes, 0 any
};
static_assert(offsetof(GuardedOutcome, parameters) == 12);
static_assert(offsetof(GuardedOutcome, stack_balanced) == 28);
static_assert(offsetof(GuardedOutcome, caught_code) == 32);

using GuardedProcedure = std::uint32_t(__stdcall *)(std::uint32_t);

// The head of the calling thread's chain of handler records.
inline const void *handler_chain_head() {
  const void *head;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(head));
  return head;
}

// guarded_call.S: calls procedure(argument) with the guard's handler record at
// the head of the chain. Returns 0 when the procedure returned, 1 when an
// exception with the caught code passed out of it; then every frame above the
// guard has been unwound, their handlers run, and the guard has resumed after
// the call. An exception of another code passes on through the guard. Fields of
// `outcome` that do not apply are left as they were.
extern "C" int guarded_call(GuardedProcedure procedure, std::uint32_t argument,
                            GuardedOutcome *outcome);

} // namespace formsrt
