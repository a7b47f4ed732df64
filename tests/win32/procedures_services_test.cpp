// The runtime's procedure services in this process: the object a variant
// holds, the late-bound member call, the release of a variant, and the
// procedure frame handler.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formsrt/exported_operations.h"
#include "formsrt/guarded_call.h"
#include "formsrt/image_range.h"
#include "formsrt/runtime_errors.h"
#include "formsrt/runtime_object.h"

extern "C" {
// procedures_cleanup_probe.S
void probe_cleanup();
// Both are set by the assembly probe. The counter keeps growing across tests, so each test sets it
// to 0 before it calls the handler.
extern std::uint32_t probe_cleanup_runs;
extern void *probe_cleanup_ebp;
}

namespace tavimore::testing {
namespace {

using formsrt::guarded_call;
using formsrt::GuardedOutcome;
using formsrt::GuardedProcedure;
using formsrt::Variant;

// A live object that logs each member call and knows only the member Show.
class MemberRecorder : public formsrt::RuntimeObject {
public:
  void invoke_member(std::u16string_view name, std::span<const Variant> arguments) override {
    // Name and arguments arrive as views, so they are copied to outlast the call. Logging comes
    // before the check, so a refused name is logged too.
    names.emplace_back(name);
    argument_lists.emplace_back(arguments.begin(), arguments.end());
    if (name != u"Show")
      formsrt::raise_runtime_error(formsrt::kErrUnknownMember);
  }
  std::vector<std::u16string> names;
  std::vector<std::vector<Variant>> argument_lists;
};

// Type and object are set independently, which allows contradictory variants such as an empty type
// with a non-null object.
Variant variant_of(std::uint16_t type, void *object) {
  Variant v{};
  v.type = type;
  v.object = object;
  return v;
}

Variant i4_variant(std::int32_t value) {
  Variant v{};
  v.type = formsrt::kVtI4;
  v.i4 = value;
  return v;
}

// Code and number mean something only when raised is true. The number is the first parameter of
// the exception.
struct RaisedError {
  bool raised;
  std::uint32_t code;
  std::uint32_t number;
};

// Runs the procedure under the guard, so that a raised runtime error comes back as a value and
// does not end the test.
RaisedError guarded(GuardedProcedure procedure, std::uint32_t argument) {
  GuardedOutcome outcome{};
  const bool raised = guarded_call(procedure, argument, &outcome) != 0;
  return {raised, outcome.exception_code, outcome.parameters[0]};
}

// Fits the guard's shape of one 32-bit argument and a 32-bit result. Pointers pass through it as
// integers, which works only where a pointer has 32 bits.
std::uint32_t __stdcall object_of(std::uint32_t variant) {
  return reinterpret_cast<std::uintptr_t>(
      formsrt::object_of_variant(reinterpret_cast<Variant *>(variant)));
}

struct MemberCall {
  void *object;
  const char16_t *name;
  std::vector<Variant> arguments;
};

// The argument is the address of a MemberCall, which must stay alive until the guarded call is
// over.
std::uint32_t __stdcall call_member(std::uint32_t call) {
  const auto *c = reinterpret_cast<const MemberCall *>(call);
  formsrt::call_member(c->object, c->name, c->arguments);
  return 0;
}

void expect_runtime_error(const RaisedError &error, formsrt::ErrorNumber number) {
  EXPECT_TRUE(error.raised);
  EXPECT_EQ(error.code, formsrt::kRuntimeErrorCode);
  EXPECT_EQ(error.number, number);
}

// The type decides first: an empty type raises even with an object address in place. An object
// type with a null object raises too, and so does kVtDispatch with the extra bit 0x4000, which no
// longer equals the plain type.
TEST(ObjVarTest, RaisesNoObjectForEveryVariantWithoutAnObject) {
  int something = 0;
  const Variant cases[] = {
      variant_of(formsrt::kVtEmpty, nullptr),
      variant_of(formsrt::kVtEmpty, &something),
      i4_variant(7),
      variant_of(formsrt::kVtDispatch, nullptr),
      variant_of(formsrt::kVtUnknown, nullptr),
      variant_of(formsrt::kVtDispatch | 0x4000, &something),
  };
  for (const Variant &c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type);
    Variant v = c;
    expect_runtime_error(guarded(object_of, reinterpret_cast<std::uintptr_t>(&v)),
                         formsrt::kErrNoObject);
  }
  // A null variant pointer raises the same error and must not fault.
  expect_runtime_error(guarded(object_of, 0), formsrt::kErrNoObject);
}

TEST(ObjVarTest, GivesTheObjectAndLeavesTheVariantAsItWas) {
  MemberRecorder object;
  for (const std::uint16_t type : {formsrt::kVtDispatch, formsrt::kVtUnknown}) {
    Variant v = variant_of(type, &object);
    EXPECT_EQ(formsrt::object_of_variant(&v), &object);
    EXPECT_EQ(v.type, type);
    EXPECT_EQ(v.object, &object);
  }
  // Handing out the object adds no reference, so the caller gets a borrowed pointer.
  EXPECT_EQ(object.reference_count(), 0u);
}

TEST(ErrorMessagesTest, EveryErrorHasItsOwnMessage) {
  const formsrt::ErrorNumber numbers[] = {formsrt::kErrNoObject, formsrt::kErrUnknownObject,
                                          formsrt::kErrUnknownMember, formsrt::kErrBadArguments};
  std::vector<std::u16string> messages;
  for (const auto number : numbers) {
    const std::u16string message = formsrt::runtime_error_message(number);
    EXPECT_FALSE(message.empty());
    // The search runs before the message is added, so a message is compared only with those of
    // earlier numbers.
    EXPECT_EQ(std::find(messages.begin(), messages.end(), message), messages.end()) << number;
    messages.push_back(message);
  }
}

TEST(FreeVarTest, ReleasesTheObjectOnceThroughMethodTwoAndEmptiesTheVariant) {
  MemberRecorder object;
  for (const std::uint16_t type : {formsrt::kVtDispatch, formsrt::kVtUnknown}) {
    // The count starts at 0, so this makes it 1 and a single release brings it back to 0.
    object.AddRef();
    Variant v = variant_of(type, &object);
    formsrt::free_variant(&v);
    EXPECT_EQ(object.reference_count(), 0u);
    EXPECT_EQ(v.type, formsrt::kVtEmpty);
    // The variant is empty now, so a second call must leave the object alone.
    formsrt::free_variant(&v);
    EXPECT_EQ(v.type, formsrt::kVtEmpty);
    // The object lives on the stack and must survive a count of 0, as the next round uses it
    // again.
    EXPECT_TRUE(formsrt::RuntimeObject::is_live(&object)) << "a release never destroys";
  }
}

TEST(FreeVarTest, EmptiesVariantsThatHoldNothingToRelease) {
  const Variant cases[] = {variant_of(formsrt::kVtEmpty, nullptr), i4_variant(1),
                           variant_of(formsrt::kVtDispatch, nullptr)};
  for (const Variant &c : cases) {
    Variant v = c;
    formsrt::free_variant(&v);
    EXPECT_EQ(v.type, formsrt::kVtEmpty);
  }
  // A null pointer must be accepted without a fault.
  formsrt::free_variant(nullptr);
}

TEST(RuntimeObjectTest, IsLiveFromConstructionToDestruction) {
  const void *gone;
  {
    MemberRecorder first;
    MemberRecorder second;
    // Kept only as an address to ask about. The object is destroyed at the end of the block, and
    // the pointer is not dereferenced here afterwards.
    gone = &second;
    EXPECT_TRUE(formsrt::RuntimeObject::is_live(&first));
    EXPECT_TRUE(formsrt::RuntimeObject::is_live(&second));
  }
  EXPECT_FALSE(formsrt::RuntimeObject::is_live(gone));
  int not_an_object = 0;
  EXPECT_FALSE(formsrt::RuntimeObject::is_live(&not_an_object));
  EXPECT_FALSE(formsrt::RuntimeObject::is_live(nullptr));
}

TEST(RuntimeObjectTest, QueryInterfaceGivesItselfOnlyForTheUnknownInterface) {
  MemberRecorder object;
  const formsrt::Guid unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // Differs from the identifier of IUnknown in the first field alone, so a comparison that skipped
  // that field would be caught.
  const formsrt::Guid other = {0x12345678, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  void *result = nullptr;
  EXPECT_EQ(object.QueryInterface(&unknown, &result), S_OK);
  EXPECT_EQ(result, static_cast<formsrt::RuntimeObject *>(&object));
  // A successful query adds one reference for the caller.
  EXPECT_EQ(object.reference_count(), 1u);
  EXPECT_EQ(object.QueryInterface(&other, &result), E_NOINTERFACE);
  // The pointer still held the object from the first query, so this shows that a refusal clears
  // it. The refusal must not change the count either.
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(object.reference_count(), 1u);
}

TEST(LateMemCallTest, RaisesUnknownObjectForAnAddressThatIsNoLiveObject) {
  int not_an_object = 0;
  void *gone;
  {
    MemberRecorder object;
    gone = &object;
  }
  // Memory that never was an object, an object already destroyed, and null must all end in the
  // same error, not in a call through a bad address.
  for (void *object : {static_cast<void *>(&not_an_object), gone, static_cast<void *>(nullptr)}) {
    const MemberCall call{object, u"Show", {i4_variant(1)}};
    expect_runtime_error(guarded(call_member, reinterpret_cast<std::uintptr_t>(&call)),
                         formsrt::kErrUnknownObject);
  }
}

TEST(LateMemCallTest, HandsNameAndArgumentsToTheObject) {
  MemberRecorder object;
  const MemberCall call{&object, u"Show", {i4_variant(1)}};
  // The temporary outcome is enough here: the arguments were copied by the recorder, so they can
  // be examined after the call.
  EXPECT_FALSE(guarded(call_member, reinterpret_cast<std::uintptr_t>(&call)).raised);
  ASSERT_EQ(object.names.size(), 1u);
  EXPECT_EQ(object.names[0], u"Show");
  ASSERT_EQ(object.argument_lists[0].size(), 1u);
  EXPECT_EQ(object.argument_lists[0][0].type, formsrt::kVtI4);
  EXPECT_EQ(object.argument_lists[0][0].i4, 1);
}

TEST(LateMemCallTest, PassesTheObjectsErrorOn) {
  MemberRecorder object;
  const MemberCall call{&object, u"Hide", {}};
  expect_runtime_error(guarded(call_member, reinterpret_cast<std::uintptr_t>(&call)),
                       formsrt::kErrUnknownMember);
  // The name was logged, so the error came from the object itself and not from a check ahead of
  // the call.
  ASSERT_EQ(object.names.size(), 1u);
  EXPECT_EQ(object.names[0], u"Hide");
}

// An address inside the program's module but in its data, used where code is required.
const int kNotCode = 0;

// The pattern the handler accepts: the words 2 and 4, a zero, a clean-up block in code, and a
// zero. It stands at namespace scope, so it lies in the program's module.
const formsrt::ProcedureDescriptor kProbeDescriptor = {
    2, 4, 0, reinterpret_cast<const void *>(probe_cleanup), 0};
// Differs from the accepted descriptor only in its first word, 3 in place of 2.
const formsrt::ProcedureDescriptor kThreeFrameWords = {
    3, 4, 0, reinterpret_cast<const void *>(probe_cleanup), 0};
const formsrt::ProcedureDescriptor kCleanupNotCode = {2, 4, 0, &kNotCode, 0};

// Calls the handler directly with a hand-made record, so no exception is raised and no frame is
// linked into the thread's chain. The flags alone tell it which pass this is.
int run_handler(formsrt::ProcedureFrame *frame, DWORD flags) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = formsrt::kRuntimeErrorCode;
  record.ExceptionFlags = flags;
  return formsrt::handle_procedure_frame(&record, frame, nullptr, nullptr);
}

// Only the descriptor matters to these tests, so the other three fields stay null.
formsrt::ProcedureFrame frame_with(const formsrt::ProcedureDescriptor *descriptor) {
  return {nullptr, nullptr, nullptr, descriptor};
}

// In the first pass a handler further out may still be sought, so the clean-up has to wait for the
// unwind.
TEST(ProcedureFrameHandlerTest, FirstPassPassesTheErrorOnWithoutCleaningUp) {
  probe_cleanup_runs = 0;
  formsrt::ProcedureFrame frame = frame_with(&kProbeDescriptor);
  EXPECT_EQ(run_handler(&frame, 0), ExceptionContinueSearch);
  EXPECT_EQ(probe_cleanup_runs, 0u);
}

TEST(ProcedureFrameHandlerTest, UnwindRunsTheCleanupOnceWithTheFrameCurrent) {
  // The clean-up must run for a plain unwind and also for one that carries the exit flag.
  for (const DWORD flags : {EXCEPTION_UNWINDING, EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND}) {
    probe_cleanup_runs = 0;
    formsrt::ProcedureFrame frame = frame_with(&kProbeDescriptor);
    EXPECT_EQ(run_handler(&frame, flags), ExceptionContinueSearch);
    // The same frame is handed over again, and the count must still be 1 afterwards.
    EXPECT_EQ(run_handler(&frame, flags), ExceptionContinueSearch);
    EXPECT_EQ(probe_cleanup_runs, 1u);
    // The frame has four fields of 4 bytes, so 16 bytes past its start is where the procedure's
    // ebp points. The clean-up block finds its locals relative to that address.
    EXPECT_EQ(probe_cleanup_ebp, reinterpret_cast<std::uint8_t *>(&frame) + 16);
  }
}

TEST(ProcedureFrameHandlerTest, UnwindLeavesAFrameWhoseDescriptorItCannotAcceptAlone) {
  // The contents equal the accepted descriptor, so only its place on the stack can be the ground
  // for rejecting it.
  const formsrt::ProcedureDescriptor on_stack = kProbeDescriptor;
  const formsrt::ProcedureDescriptor *rejected[] = {&kThreeFrameWords, &kCleanupNotCode, &on_stack,
                                                    nullptr};
  for (const auto *descriptor : rejected) {
    probe_cleanup_runs = 0;
    formsrt::ProcedureFrame frame = frame_with(descriptor);
    // A rejected descriptor must not stop the unwind: the handler still passes the error on.
    EXPECT_EQ(run_handler(&frame, EXCEPTION_UNWINDING), ExceptionContinueSearch);
    EXPECT_EQ(probe_cleanup_runs, 0u);
  }
}

// What the handler relies on to accept a descriptor and its clean-up block.
TEST(ImageRangeTest, ContainingModuleAndCodeOfTheModuleThatHoldsAnAddress) {
  const int on_stack = 0;
  const auto on_heap = std::make_unique<int>(0);
  const HMODULE program = GetModuleHandleW(nullptr);
  struct Case {
    const char *name;
    const void *address;
    HMODULE module; // nullptr: none holds it
    bool code;
  };
  // The constant and the function share a module and differ only in being code, which separates
  // the two questions asked below.
  const Case cases[] = {
      {"a function of this program", reinterpret_cast<const void *>(probe_cleanup), program, true},
      {"a constant of this program", &kNotCode, program, false},
      {"the stack", &on_stack, nullptr, false},
      {"the heap", on_heap.get(), nullptr, false},
      {"no address", nullptr, nullptr, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<formsrt::ImageRange> image =
        formsrt::ImageRange::containing_module(c.address);
    // Fatal on a mismatch, so the checks inside the block run only when a module was expected as
    // well as found.
    ASSERT_EQ(image.has_value(), c.module != nullptr);
    if (image) {
      // A module handle is the address at which the module is loaded, so it can be compared with
      // the start of the range.
      EXPECT_EQ(image->begin(), c.module);
      EXPECT_TRUE(image->contains(c.address, 1));
    }
    // Also asked for the stack, the heap and null, where the answer must be false without a fault.
    EXPECT_EQ(formsrt::lies_in_module_code(c.address), c.code);
  }
}

} // namespace
} // namespace tavimore::testing
