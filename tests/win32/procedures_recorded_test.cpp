// Form1_ShowModal with the recording runtime: what it hands to ObjVar,
// LateMemCall and FreeVar, in which order, and how its frame looks meanwhile.
// Runs in bin/recording, where ./Tavimore.exe binds the recording formsrt.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "formsrt/formsrt.h"
#include "formsrt/guarded_call.h"
#include "tests/win32/recording_runtime/recorder.h"
#include "tests/win32/records_loaded_program.h"

namespace tavimore::testing {
namespace {

using formsrt::guarded_call;
using formsrt::GuardedOutcome;
using formsrt::handler_chain_head;

using recording::Operation;
using recording::RecordedCall;

// Gives null when no module holds the address. The reference count is left alone, so the handle
// needs no FreeLibrary.
HMODULE module_holding(const void *address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     static_cast<LPCWSTR>(address), &module);
  return module;
}

// GetModuleHandleW loads nothing, so formsrt.dll must already be in the process. A name that is
// not exported comes back as null, which SetUp checks for.
template <typename F> F runtime_function(const char *name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"formsrt.dll"), name)));
}

// Where Form1_ShowModal and its parts lie in the loaded program.
struct ShowModalLayout {
  const std::uint8_t *entry; // plain entry
  const std::uint8_t *begin; // first byte of the procedure
  const std::uint8_t *end;   // first byte of the next procedure
  const std::uint8_t *error_handler;
};

// One way a run can go, with the calls and the error expected of it. The check reads the second
// and the last operation, so a case needs at least two, with the first kObjVar and the last
// kFreeVar.
struct ShowModalCase {
  const char *name;
  recording::Mode mode;
  std::vector<Operation> operations; // in the order they are entered
  std::uint32_t error;               // the error that reaches the caller; 0: none
};

class RecordedProceduresTest : public ::testing::Test {
protected:
  // The program is loaded once and shared by the suite's tests, while the layout and the recorder
  // functions are looked up again for each test.
  static void SetUpTestSuite() {
    program_ = std::make_unique<LoadedProgram>(beside_test_program(L"Tavimore.exe"));
  }
  static void TearDownTestSuite() { program_.reset(); }

  void SetUp() override {
    configure_ = runtime_function<recording::ConfigureRecorder>(recording::kConfigureRecorder);
    count_ = runtime_function<recording::RecordedCallCount>(recording::kRecordedCallCount);
    call_at_ = runtime_function<recording::RecordedCallAt>(recording::kRecordedCallAt);
    ASSERT_TRUE(configure_ && count_ && call_at_) << "formsrt.dll is not the recording runtime";
    const ProgramRecords records = program_records(*program_);
    const auto table = procedure_table_of(*program_, records.object_record);
    // The second entry is needed as well: its target marks where Form1_ShowModal ends.
    ASSERT_EQ(table.size(), 2u);
    // Table entries point at jumps, so the bounds come from the jump targets, while the entry
    // stays the address in the table.
    layout_ = {table[0], jump_target(*program_, table[0]), jump_target(*program_, table[1]),
               records.project_information.reference(0x01C)};
  }

  // Calls Form1_ShowModal through `entry` under the guard.
  GuardedOutcome show_modal(const std::uint8_t *entry, std::uint32_t reference, bool *raised) {
    GuardedOutcome outcome{};
    // A recognisable value, so that a result written in spite of an error shows up.
    outcome.result = kUntouched;
    const void *head_before = handler_chain_head();
    *raised = guarded_call(reinterpret_cast<Procedure>(const_cast<std::uint8_t *>(entry)),
                           reference, &outcome) != 0;
    // Whether the call returned or raised, no handler record of the procedure may stay on the
    // chain.
    EXPECT_EQ(handler_chain_head(), head_before);
    return outcome;
  }

  // Dereferences without a check, so the index must lie within the recorded calls. The comparison
  // of the whole operation list comes first for this reason.
  const RecordedCall &call(std::uint32_t index) const { return *call_at_(index); }

  // Calls past the log's capacity show as Operation{}.
  std::vector<Operation> recorded_operations() const {
    std::vector<Operation> operations;
    for (std::uint32_t i = 0; i < count_(); ++i) {
      const RecordedCall *recorded = call_at_(i);
      operations.push_back(recorded != nullptr ? recorded->operation : Operation{});
    }
    return operations;
  }

  // The end is exclusive, since that byte already belongs to the next procedure.
  bool in_show_modal(const void *address) const {
    return address >= layout_.begin && address < layout_.end;
  }

  // ObjVar met the procedure's own frame at the head of the handler chain,
  // linked to the guard's record, with its locals below it.
  void expect_frame_at_objvar(const RecordedCall &objvar, const GuardedOutcome &outcome) const {
    EXPECT_EQ(objvar.variant_first_word, 0u) << "the local variant is not empty";
    EXPECT_EQ(objvar.frame.link, outcome.guard_record);
    EXPECT_EQ(objvar.frame.handler, layout_.error_handler);
    const auto *variant = reinterpret_cast<const std::uint8_t *>(objvar.variant);
    const auto *record = static_cast<const std::uint8_t *>(objvar.chain_head);
    // The stack grows down, so the addresses must rise from the saved stack pointer over the whole
    // variant to the frame record. A variant that overlapped the record would break the handler
    // chain when written.
    EXPECT_LE(static_cast<const std::uint8_t *>(objvar.frame.saved_stack), variant);
    EXPECT_LE(variant + sizeof(formsrt::Variant), record);
    EXPECT_TRUE(in_show_modal(objvar.return_address));

    // The descriptor is 16 bytes: the words 2 and 4, a zero, the address of the clean-up block at
    // offset 8, and another zero. The clean-up block must lie inside the procedure itself.
    const RecordView descriptor(*program_, objvar.frame.descriptor, 16, "procedure descriptor");
    EXPECT_EQ(descriptor.u16(0), 2);
    EXPECT_EQ(descriptor.u16(2), 4);
    EXPECT_EQ(descriptor.u32(4), 0u);
    EXPECT_EQ(descriptor.u32(12), 0u);
    EXPECT_TRUE(in_show_modal(descriptor.reference(8)));
  }

  // On the normal path Form1_ShowModal calls Show with one VT_I4 1, frees the variant and
  // gives 0; after an error the runtime's handler frees the variant and the error passes on.
  void check_show_modal(const ShowModalCase &c, const std::uint8_t *entry,
                        std::uint32_t reference) {
    // The checks below count from call 0, so they need a log that holds this run alone.
    configure_(c.mode, &test_object_);
    // Starts as the opposite of what is expected, so the comparison fails if show_modal leaves it
    // unset. With error 0 it starts true and must become false.
    bool raised = c.error == 0;
    const GuardedOutcome outcome = show_modal(entry, reference, &raised);
    EXPECT_EQ(raised, c.error != 0);
    if (c.error != 0) {
      EXPECT_EQ(outcome.exception_code, formsrt::kRuntimeErrorCode);
      EXPECT_EQ(outcome.parameters[0], c.error);
      EXPECT_EQ(outcome.result, kUntouched) << "a result was given";
    } else {
      EXPECT_EQ(outcome.result, 0u);
      // Balance and chain head are checked only here, because they describe a return and after an
      // error the procedure has not returned.
      EXPECT_EQ(outcome.stack_balanced, 1u);
      EXPECT_EQ(outcome.chain_head_after_return, outcome.guard_record);
    }

    // A fatal check, because the indexing below is valid only when the recorded calls match the
    // expected list.
    ASSERT_EQ(recorded_operations(), c.operations);
    const RecordedCall &objvar = call(0);
    expect_frame_at_objvar(objvar, outcome);

    // When ObjVar raises, the second operation is FreeVar and there is no member call to look at.
    if (c.operations[1] == Operation::kLateMemCall) {
      const RecordedCall &member = call(1);
      EXPECT_EQ(member.object, &test_object_);
      EXPECT_EQ(std::u16string(member.name), u"Show");
      EXPECT_EQ(member.count, 1);
      EXPECT_EQ(member.arguments[0].type, formsrt::kVtI4);
      EXPECT_EQ(member.arguments[0].reserved1, 0);
      EXPECT_EQ(member.arguments[0].i4, 1);
      EXPECT_TRUE(in_show_modal(member.return_address));
    }

    // The last call must free the very variant ObjVar was given. With three operations this is
    // call(2), with two call(1).
    const RecordedCall &freevar = call(c.operations.size() - 1);
    EXPECT_EQ(freevar.variant, objvar.variant);
    EXPECT_TRUE(in_show_modal(freevar.return_address));
    // The clean-up block calls FreeVar on both paths, so that return address cannot tell them
    // apart. The one above it can: it lies in formsrt.dll when the handler entered the block, and
    // in the procedure when normal flow did.
    if (c.error != 0)
      EXPECT_EQ(module_holding(freevar.caller_return_address), GetModuleHandleW(L"formsrt.dll"))
          << "the clean-up block was not entered by the runtime's handler";
    else
      EXPECT_TRUE(in_show_modal(freevar.caller_return_address))
          << "the clean-up block was not entered by the normal path";
  }

  static constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  static std::unique_ptr<LoadedProgram> program_;
  recording::ConfigureRecorder configure_ = nullptr;
  recording::RecordedCallCount count_ = nullptr;
  recording::RecordedCallAt call_at_ = nullptr;
  ShowModalLayout layout_{};
  int test_object_ = 0; // what ObjVar gives, when it gives an object
};

// Empty until SetUpTestSuite fills it, and emptied again after the suite's last test.
std::unique_ptr<LoadedProgram> RecordedProceduresTest::program_;

// Zero, an ordinary pattern and all bits set: the outcome must not depend on the reference passed
// in.
const std::uint32_t kFormReferences[] = {0, 0x12345678, 0xFFFFFFFF};

// An error cuts the list short at the call that raised, yet FreeVar still comes last.
const ShowModalCase kShowModalCases[] = {
    {"ObjVar raises",
     recording::Mode::kObjVarRaises,
     {Operation::kObjVar, Operation::kFreeVar},
     formsrt::kErrNoObject},
    {"LateMemCall raises",
     recording::Mode::kLateMemCallRaises,
     {Operation::kObjVar, Operation::kLateMemCall, Operation::kFreeVar},
     formsrt::kErrUnknownObject},
    {"an object",
     recording::Mode::kGiveObject,
     {Operation::kObjVar, Operation::kLateMemCall, Operation::kFreeVar},
     0},
};

TEST_F(RecordedProceduresTest, CallsShowThenFreesTheLocalVariantOnceOnEveryPath) {
  // Three cases, two entries and three references make 18 runs. The adjusting entry lies 8 bytes
  // before the plain one, and both must lead to the same calls.
  for (const ShowModalCase &c : kShowModalCases)
    for (const std::uint8_t *entry : {layout_.entry, layout_.entry - 8})
      for (const std::uint32_t reference : kFormReferences) {
        SCOPED_TRACE(::testing::Message() << c.name << ", reference 0x" << std::hex << reference
                                          << (entry == layout_.entry ? " plain" : " adjusting"));
        check_show_modal(c, entry, reference);
      }
}

} // namespace
} // namespace tavimore::testing
