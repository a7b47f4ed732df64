// The form object's event sinks: each sink cell refers to its source's method
// table, and QueryInterface, AddRef and Release behave as the standard
// operations, counting on the form object.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>

#include "formsrt/event_binding.h"
#include "formsrt/exported_operations.h"
#include "formsrt/form_object.h"
#include "tests/win32/delivery_project.h"

namespace tavimore::testing {
namespace {

using formsrt::Guid;

// Checks how the form object's sink cells answer as COM-style sinks. The fixture resets the shared
// test project and binds it to an inert form, which gives the form object that the tests address
// by byte position. A sink's address is the form object's address plus its source's sink position.
// The tests pass such addresses, or wrong ones, to the exported sink operations, then compare the
// results with the count held in the form object itself.
constexpr Guid kUnknownInterface = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid kUnrelatedInterface = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr std::int32_t kNoInterface = static_cast<std::int32_t>(0x80004002);
constexpr std::int32_t kInvalidPointer = static_cast<std::int32_t>(0x80004003);

class EventSinks : public ::testing::Test {
protected:
  void SetUp() override {
    test_project().reset();
    // The reset must come first: the project is one object shared by these tests, and the binding
    // is built from its record.
    binding =
        std::make_unique<formsrt::EventBinding>(test_project().record, test_program_image(), form);
  }

  std::uint8_t *form_object() { return static_cast<std::uint8_t *>(binding->form_reference()); }
  void *sink_of(SourceIndex source) {
    return form_object() + test_project().sources[source].sink_position;
  }
  // Reads the count from the form object's memory instead of through AddRef and Release, so
  // looking at it does not change it.
  std::uint32_t references() {
    return reinterpret_cast<formsrt::FormObject *>(form_object())->sink_references;
  }

  // Declared before the binding, so it is destroyed after it: the form object refers to this form.
  InertForm form;
  std::unique_ptr<formsrt::EventBinding> binding;
};

constexpr SourceIndex kSources[] = {kFormSource, kLabelSource, kPictureSource};

TEST_F(EventSinks, EachSinkCellRefersToItsSourcesMethodTable) {
  for (SourceIndex source : kSources) {
    SCOPED_TRACE(source);
    const void *cell = *static_cast<const void *const *>(sink_of(source));
    EXPECT_EQ(cell, &test_project().head(source).query_interface);
  }
  EXPECT_EQ(*reinterpret_cast<formsrt::RuntimeObject **>(form_object()), &form);
}

TEST_F(EventSinks, CellsThatNoSourceUsesHoldZero) {
  const auto *object = reinterpret_cast<const formsrt::FormObject *>(form_object());
  // Cells are four bytes wide, so a position 8 bytes past the first one is index 2.
  for (std::uint32_t position = formsrt::FormObject::kFirstSinkPosition;
       position < formsrt::FormObject::kSize; position += 4) {
    bool used = false;
    for (SourceIndex source : kSources)
      used |= test_project().sources[source].sink_position == position;
    const void *cell = object->sink_cells[(position - formsrt::FormObject::kFirstSinkPosition) / 4];
    // Compares two truths, so an unused cell with a value fails just as an empty cell in use does.
    EXPECT_EQ(cell == nullptr, !used) << "position " << position;
  }
}

struct QueryCase {
  const char *name;
  SourceIndex source;
  const Guid *interface_id;
  std::int32_t result;
};

const Guid &class_of(SourceIndex source) {
  return test_project().class_ids[source];
}

TEST_F(EventSinks, QueryInterfaceGivesTheSinkForItsInterfacesOnly) {
  const QueryCase cases[] = {
      {"form, unknown", kFormSource, &kUnknownInterface, S_OK},
      {"label, unknown", kLabelSource, &kUnknownInterface, S_OK},
      {"picture, unknown", kPictureSource, &kUnknownInterface, S_OK},
      {"form, its class", kFormSource, &class_of(kFormSource), S_OK},
      {"picture, its class", kPictureSource, &class_of(kPictureSource), S_OK},
      {"label, the picture box's class", kLabelSource, &class_of(kPictureSource), kNoInterface},
      {"form, unrelated", kFormSource, &kUnrelatedInterface, kNoInterface},
      {"picture, no identifier", kPictureSource, nullptr, kNoInterface},
  };
  for (const QueryCase &c : cases) {
    SCOPED_TRACE(c.name);
    void *sink = sink_of(c.source);
    // Starts as a non-null value, so a refused query passes only if the call itself writes null.
    void *result = &result;
    const std::uint32_t before = references();

    EXPECT_EQ(formsrt::sink_query_interface(sink, c.interface_id, &result), c.result);

    const bool given = c.result == S_OK;
    EXPECT_EQ(result, given ? sink : nullptr);
    // Measured against the count before the call, because the references given in earlier cases
    // are not released.
    EXPECT_EQ(references(), before + (given ? 1 : 0));
  }
}

TEST_F(EventSinks, AddRefAndReleaseCountOnTheFormObjectAndNeverFreeIt) {
  // The three sources share one count: two additions through different sinks give 2, and a release
  // through a third gives 1.
  EXPECT_EQ(formsrt::sink_add_ref(sink_of(kFormSource)), 1u);
  EXPECT_EQ(formsrt::sink_add_ref(sink_of(kPictureSource)), 2u);
  EXPECT_EQ(formsrt::sink_release(sink_of(kLabelSource)), 1u);
  EXPECT_EQ(formsrt::sink_release(sink_of(kFormSource)), 0u);
  // A release at 0 stays at 0 instead of wrapping round to a huge count.
  EXPECT_EQ(formsrt::sink_release(sink_of(kFormSource)), 0u);

  void *result = nullptr;
  // The sink still answers after its count fell to 0, which shows that the object outlives its
  // references.
  EXPECT_EQ(formsrt::sink_query_interface(sink_of(kLabelSource), &kUnknownInterface, &result),
            S_OK);
  EXPECT_EQ(result, sink_of(kLabelSource));
}

TEST_F(EventSinks, AddressesThatAreNoSinkAreRefused) {
  // The copy holds the same bytes at another address, so a sink must be recognised by where it
  // lies, not by what it contains.
  const auto other = std::make_unique<std::uint8_t[]>(formsrt::FormObject::kSize);
  std::memcpy(other.get(), form_object(), formsrt::FormObject::kSize);
  void *const not_sinks[] = {
      form_object() + 4,    // the reference count
      form_object() + 0x30, // a sink cell no source uses
      form_object() + test_project().sources[kFormSource].sink_position + 1,
      other.get() + test_project().sources[kFormSource].sink_position, // a copy's cell
      nullptr,
  };
  for (void *sink : not_sinks) {
    SCOPED_TRACE(sink);
    void *result = &result;
    EXPECT_EQ(formsrt::sink_query_interface(sink, &kUnknownInterface, &result), kInvalidPointer);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(formsrt::sink_add_ref(sink), 0u);
    EXPECT_EQ(formsrt::sink_release(sink), 0u);
  }
  EXPECT_EQ(references(), 0u);
}

TEST_F(EventSinks, SinksOfAnUnloadedFormAreRefused) {
  // Taken while the binding exists, since sink_of needs it; afterwards the test only passes the
  // address on.
  void *sink = sink_of(kFormSource);
  binding.reset();
  EXPECT_EQ(formsrt::sink_add_ref(sink), 0u);
}

TEST_F(EventSinks, QueryInterfaceWithoutAPlaceForTheResultIsRefused) {
  EXPECT_EQ(formsrt::sink_query_interface(sink_of(kFormSource), &kUnknownInterface, nullptr),
            kInvalidPointer);
  // A reference counted here could not be released, as the caller never received the sink.
  EXPECT_EQ(references(), 0u);
}

} // namespace
} // namespace tavimore::testing
