// Form1's procedures, entered through the procedure table and the adjusting
// entries of Tavimore.exe loaded into this process, with the real runtime.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "formsrt/formsrt.h"
#include "formsrt/guarded_call.h"
#include "tests/win32/records_loaded_program.h"

namespace tavimore::testing {
namespace {

using formsrt::guarded_call;
using formsrt::GuardedOutcome;
using formsrt::handler_chain_head;

// Form references of every kind; neither procedure reads its argument.
const std::uint32_t kFormReferences[] = {0, 1, 0xFFFF, 0x10000, 0x00400000, 0x7FFFFFFF, 0xFFFFFFFF};

// Written into the outcome before a call, so a field that still reads 0xDEADBEEF afterwards was
// not set by the guard.
constexpr std::uint32_t kUntouched = 0xDEADBEEF;

// Marks the two fields whose absence the tests must be able to tell from a real zero; the other
// fields start at zero.
GuardedOutcome untouched_outcome() {
  GuardedOutcome outcome{};
  outcome.result = kUntouched;
  outcome.exception_code = kUntouched;
  return outcome;
}

Procedure as_procedure(const std::uint8_t *entry) {
  return reinterpret_cast<Procedure>(const_cast<std::uint8_t *>(entry));
}

struct Entries {
  const char *name;
  const std::uint8_t *plain;
  // The procedure table holds the plain entry, and the adjusting one lies 8 bytes before it: a
  // plain entry at 0x00401008 gives 0x00401000.
  const std::uint8_t *adjusting() const { return plain - 8; }
};

class ProceduresTest : public ::testing::Test {
protected:
  // The test framework runs this once before the first test, so the tests share one loaded image
  // instead of relocating and binding it for each.
  static void SetUpTestSuite() {
    program_ = std::make_unique<LoadedProgram>(beside_test_program(L"Tavimore.exe"));
  }
  static void TearDownTestSuite() { program_.reset(); }

  // Reads the table afresh from the image; `at` throws if the table has no such index, so a short
  // table fails the test instead of giving a wild address.
  Entries entries_of(std::size_t index) const {
    const auto table = procedure_table_of(*program_, program_records(*program_).object_record);
    return {index == 0 ? "Form1_ShowModal" : "Form1_Empty", table.at(index)};
  }

  static std::unique_ptr<LoadedProgram> program_;
};

std::unique_ptr<LoadedProgram> ProceduresTest::program_;

// Calls `entry` with `reference` under the guard and checks that the handler
// chain is as it was before.
GuardedOutcome call_guarded(const std::uint8_t *entry, std::uint32_t reference, bool *raised) {
  GuardedOutcome outcome = untouched_outcome();
  // The head is read on both sides of the call, so a procedure that leaves its own frame record
  // linked fails here, whether it returned or was unwound by an error.
  const void *head_before = handler_chain_head();
  *raised = guarded_call(as_procedure(entry), reference, &outcome) != 0;
  EXPECT_EQ(handler_chain_head(), head_before);
  return outcome;
}

TEST_F(ProceduresTest, EmptyGivesZeroForAnyFormReference) {
  const Entries empty = entries_of(1);
  for (const std::uint32_t reference : kFormReferences) {
    for (const std::uint8_t *entry : {empty.plain, empty.adjusting()}) {
      SCOPED_TRACE(::testing::Message() << "reference 0x" << std::hex << reference
                                        << (entry == empty.plain ? " plain" : " adjusting"));
      bool raised = true;
      const GuardedOutcome outcome = call_guarded(entry, reference, &raised);
      EXPECT_FALSE(raised);
      EXPECT_EQ(outcome.result, 0u);
      EXPECT_EQ(outcome.stack_balanced, 1u);
      // Taken as soon as the procedure is back, when the guard's record must be the head again:
      // the procedure has unlinked whatever it put in front.
      EXPECT_EQ(outcome.chain_head_after_return, outcome.guard_record);
    }
  }
}

// Finds the module by the address alone. The text is read only after that module proves to be the
// runtime, so an address outside it gives false instead of a faulting read. The unchanged
// reference count means there is nothing to free.
bool message_in_runtime(std::uint32_t address) {
  const auto *message = reinterpret_cast<const wchar_t *>(static_cast<std::uintptr_t>(address));
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          message, &module))
    return false;
  return module == GetModuleHandleW(L"formsrt.dll") && message[0] != 0;
}

TEST_F(ProceduresTest, ShowModalMeetsAnEmptyVariantAndPassesTheErrorToItsCaller) {
  const Entries show_modal = entries_of(0);
  for (const std::uint32_t reference : kFormReferences) {
    for (const std::uint8_t *entry : {show_modal.plain, show_modal.adjusting()}) {
      SCOPED_TRACE(::testing::Message() << "reference 0x" << std::hex << reference
                                        << (entry == show_modal.plain ? " plain" : " adjusting"));
      bool raised = false;
      const GuardedOutcome outcome = call_guarded(entry, reference, &raised);
      EXPECT_TRUE(raised);
      // The sentinel still being there shows that the procedure left through the error and not by
      // returning, since even a zero would have replaced it.
      EXPECT_EQ(outcome.result, kUntouched) << "a result was given";
      EXPECT_EQ(outcome.exception_code, formsrt::kRuntimeErrorCode);
      // Fatal, unlike the checks around it, because the next two lines index the parameters; a
      // failure ends the whole test, not just this reference.
      ASSERT_EQ(outcome.parameter_count, 2u);
      EXPECT_EQ(outcome.parameters[0], formsrt::kErrNoObject);
      EXPECT_TRUE(message_in_runtime(outcome.parameters[1]));
    }
  }
}

} // namespace
} // namespace tavimore::testing
