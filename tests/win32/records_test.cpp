// The program image and the records it hands to the runtime, read from
// Tavimore.exe loaded into this process.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formsrt/project_records.h"
#include "main_window/project_identity.h"
#include "tests/win32/records_loaded_program.h"

namespace tavimore::testing {
namespace {

// Filler in the words that hold neither a number nor a reference. The object table, the object
// entry and the two bookkeeping records are each checked for it.
constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;
// Compared with three things: the length in the table of forms, the bytes read from the image and
// the size of the description file. A change to the form's description that alters its length must
// be made here too.
constexpr std::size_t kDescriptionLength = 1552411;
constexpr std::size_t kFormIdOffsetInDescription = 5;
// Eight more than the 2532 stored at 0x014 of the project information, because the address stored
// at 0x018 lies 8 bytes into the area.
constexpr std::size_t kDataAreaSize = 2540;
// Six 4-byte words come before the slots of an event table: a zero, two references and three
// operation entries. Slot n is therefore at byte 24 + 4 * n.
constexpr std::size_t kEventTableHeadSize = 24;
// On x86 an indirect jump through a 32-bit address is FF 25 and an indirect call is FF 15. These
// second bytes tell indirect_slot which of the two a test expects.
constexpr std::uint8_t kJumpThroughSlot = 0x25;
constexpr std::uint8_t kCallThroughSlot = 0x15;

// One expected number in a record. A width of 2 selects a 16-bit read and any other width a 32-bit
// one.
struct NumberField {
  std::size_t offset;
  std::size_t width; // 2 or 4
  std::uint32_t value;
};

struct ZeroField {
  std::size_t offset;
  std::size_t size;
};

// Checks with EXPECT, so one wrong field does not hide those after it. A 16-bit field is widened
// before the comparison, so its all-ones value is written 0xFFFF in the lists, not kAllOnes.
void expect_numbers(const RecordView &record, std::initializer_list<NumberField> fields) {
  for (const NumberField &field : fields) {
    SCOPED_TRACE("offset 0x" + (std::stringstream() << std::hex << field.offset).str());
    const std::uint32_t value =
        field.width == 2 ? record.u16(field.offset) : record.u32(field.offset);
    EXPECT_EQ(value, field.value);
  }
}

// An empty range counts as zero.
bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

void expect_zero(const RecordView &record, std::initializer_list<ZeroField> fields) {
  for (const ZeroField &field : fields)
    EXPECT_TRUE(all_zero(record.bytes(field.offset, field.size)))
        << "bytes at offset 0x" << std::hex << field.offset;
}

// The sizes are compared first because std::equal takes its length from `bytes` alone and would
// read past the end of `id` if `bytes` were longer.
bool same_bytes(std::span<const std::uint8_t> bytes, const project::GuidBytes &id) {
  return bytes.size() == id.size() && std::equal(bytes.begin(), bytes.end(), id.begin());
}

// The text with its zero byte, then zeros to the end of a `size`-byte field.
void expect_text_field(const RecordView &record, std::size_t offset, std::size_t size,
                       const std::string &text) {
  // Fetches the whole field, then starts the zero check at text.size(), which is the terminator
  // itself. For "*" in 14 bytes, byte 0 is the text and bytes 1 to 13 must be zero. The text must
  // not be longer than the field.
  const auto field = record.bytes(offset, size);
  EXPECT_EQ(record.name_at(offset), text) << "at offset 0x" << std::hex << offset;
  EXPECT_TRUE(all_zero(field.subspan(text.size()))) << "after the text at 0x" << std::hex << offset;
}

// GetModuleHandleW neither loads the library nor adds a reference. The runtime must already be in
// the process, and the handle must not be freed.
HMODULE runtime_module() {
  return GetModuleHandleW(L"formsrt.dll");
}

// GetProcAddress takes either a name or an ordinal packed by MAKEINTRESOURCEA, so `name` may be
// both. The result is null when the runtime has no such export.
const void *runtime_operation(const char *name) {
  return reinterpret_cast<const void *>(GetProcAddress(runtime_module(), name));
}

// An address outside the image's sections gives a null section and counts as not executable.
bool in_executable_section(const LoadedProgram &program, const void *address) {
  const IMAGE_SECTION_HEADER *section = program.section_of(address);
  return section != nullptr && (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
}

// Looks up the first and the last byte. If both are in one section, so is the whole range. `size`
// must be at least 1, or `last` would fall before `address`.
bool in_writable_section(const LoadedProgram &program, const void *address, std::size_t size) {
  const IMAGE_SECTION_HEADER *section = program.section_of(address);
  const auto *last = static_cast<const std::uint8_t *>(address) + size - 1;
  return section != nullptr && section == program.section_of(last) &&
         (section->Characteristics & IMAGE_SCN_MEM_WRITE) != 0;
}

// Loads the image once for the whole suite, while each test gets its own set of record views. The
// suite set-up has to come first, since constructing the fixture already dereferences program_.
class ProgramRecordsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    program_ = std::make_unique<LoadedProgram>(beside_test_program(L"Tavimore.exe"));
  }
  // Runs after the last fixture is destroyed, so no record view is still in use when the image
  // goes.
  static void TearDownTestSuite() { program_.reset(); }

  const LoadedProgram &program() const { return *program_; }
  // The start of the area that other records point into: the project information and the object
  // record at +8, the object table at +0x1C and +0x2C.
  const std::uint8_t *data_area() const { return records_.project_information.reference(0x020); }

  static std::unique_ptr<LoadedProgram> program_;
  ProgramRecords records_ = program_records(*program_);
};

std::unique_ptr<LoadedProgram> ProgramRecordsTest::program_;

// Follows the entry code: a five-byte push of the descriptor's address, then a call through an
// import slot.
TEST_F(ProgramRecordsTest, EntryStubPushesTheDescriptorAndCallsTheStartRoutineByOrdinal) {
  const std::uint8_t *entry = program().entry_point();
  EXPECT_TRUE(in_executable_section(program(), entry));
  EXPECT_EQ(project_descriptor_of(program()), records_.descriptor.address());
  EXPECT_EQ(0, std::memcmp(records_.descriptor.address(), formsrt::kDescriptorSignature, 4));

  const void *const *slot = indirect_slot(program(), entry + 5, kCallThroughSlot);
  const auto modules = imports_of(program());
  // Fatal, because modules[0] is read next.
  ASSERT_EQ(modules.size(), 1u);
  const auto &entries = modules[0].entries;
  const auto start_routine = std::find_if(entries.begin(), entries.end(), [](const auto &e) {
    return e.by_ordinal && e.ordinal == 100;
  });
  ASSERT_NE(start_routine, entries.end());
  // Two separate facts: the call goes through the slot that the import table lists for ordinal
  // 100, and the loader has filled that slot with the runtime's own export.
  EXPECT_EQ(slot, start_routine->slot);
  EXPECT_EQ(*slot, runtime_operation(MAKEINTRESOURCEA(100)));
}

TEST_F(ProgramRecordsTest, ImportsOnlyTheRuntimeWithTheStartRoutineByOrdinalAlone) {
  const auto modules = imports_of(program());
  ASSERT_EQ(modules.size(), 1u);
  // Module names on Windows ignore case, so the comparison does too.
  EXPECT_EQ(0, lstrcmpiA(modules[0].name.c_str(), "formsrt.dll"));
  int by_ordinal = 0;
  for (const ImportEntry &entry : modules[0].entries) {
    if (entry.by_ordinal) {
      ++by_ordinal;
      EXPECT_EQ(entry.ordinal, 100);
      continue;
    }
    EXPECT_NE(entry.name, "RuntimeMain");
    // A named import must resolve in the runtime loaded now, which catches a name that the runtime
    // has stopped exporting.
    EXPECT_NE(runtime_operation(entry.name.c_str()), nullptr) << entry.name;
  }
  EXPECT_EQ(by_ordinal, 1);
}

// Without its relocation table the image could not be moved from its preferred base. An empty TLS
// directory means no TLS callbacks, which the loader would run ahead of the entry point.
TEST_F(ProgramRecordsTest, ImageIsRelocatableAndRunsNothingBeforeItsEntry) {
  const auto &headers = program().headers();
  EXPECT_EQ(headers.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, 0);
  EXPECT_GT(headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
  EXPECT_EQ(headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS].Size, 0u);
  EXPECT_EQ(headers.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST_F(ProgramRecordsTest, ProjectDescriptor) {
  const RecordView &d = records_.descriptor;
  // The last four numbers are offsets from the descriptor's own start to the four names read
  // below. Each name begins right after the zero byte of the one before: 0x78 + 9 = 0x81, 0x81 + 9
  // = 0x8A, and the empty name takes one byte, giving 0x8B.
  expect_numbers(d, {{0x04, 2, 8176},
                     {0x22, 2, 10},
                     {0x24, 4, 0x409},
                     {0x28, 4, 0},
                     {0x2C, 4, 0},
                     {0x34, 4, 0x0030F003},
                     {0x38, 4, 0xFFFFFF00},
                     {0x3C, 4, 8},
                     {0x40, 4, 1},
                     {0x44, 2, 1},
                     {0x46, 2, 0},
                     {0x48, 4, 233},
                     {0x58, 4, 0x78},
                     {0x5C, 4, 0x81},
                     {0x60, 4, 0x8A},
                     {0x64, 4, 0x8B}});
  expect_text_field(d, 0x06, 14, "*");
  expect_text_field(d, 0x14, 14, "~");
  expect_zero(d, {{0x68, 16}});
  EXPECT_EQ(d.name_at(0x78), "Tavimore");
  EXPECT_EQ(d.name_at(0x81), "Tavimore");
  EXPECT_EQ(d.name_at(0x8A), "");
  EXPECT_EQ(d.name_at(0x8B), "Tavimore");
  // The last name ends the record: 0x8B + 9, counting the zero byte, is 0x94, or 148 bytes.
  EXPECT_EQ(0x8B + sizeof("Tavimore"), kDescriptorSize);
  EXPECT_EQ(d.reference(0x50), d.reference(0x4C));
  EXPECT_EQ(d.reference(0x30), records_.project_information.address());
}

// Ties three copies together: the identifier in the table entry, the description inside the image
// and the description in the file on disk.
TEST_F(ProgramRecordsTest, TableOfFormsLeadsToTheWindowDescription) {
  const RecordView &entry = records_.table_of_forms;
  expect_numbers(entry,
                 {{0x00, 4, 80}, {0x28, 4, 400}, {0x40, 4, kDescriptionLength}, {0x4C, 4, 76}});
  expect_zero(entry, {{0x14, 20}, {0x2C, 4}, {0x30, 16}, {0x44, 4}});
  EXPECT_TRUE(same_bytes(entry.bytes(0x04, 16), project::kForm1Id));

  const auto description =
      program().bytes(entry.reference(0x48), kDescriptionLength, "window description");
  // The description carries the same 16-byte identifier as the table entry, starting at its byte
  // 5.
  EXPECT_TRUE(std::equal(description.begin() + kFormIdOffsetInDescription,
                         description.begin() + kFormIdOffsetInDescription + 16,
                         entry.bytes(0x04, 16).begin()));
  const auto written = tavimore::formats::read_file_bytes(TAVIMORE_FORM1_DESCRIPTION_FILE);
  // Fatal, because the comparison below takes its length from `description` and would run past a
  // shorter file.
  ASSERT_EQ(written.size(), kDescriptionLength);
  EXPECT_TRUE(std::equal(description.begin(), description.end(), written.begin()));
}

TEST_F(ProgramRecordsTest, ProjectInformation) {
  const RecordView &info = records_.project_information;
  expect_numbers(info, {{0x000, 4, 500}, {0x008, 4, 0}, {0x014, 4, 2532}, {0x238, 4, 0}});
  EXPECT_EQ(info.reference(0x004), records_.object_table.address());
  EXPECT_EQ(info.reference(0x018), data_area() + 8);
  EXPECT_EQ(info.reference(0x234), records_.descriptor.reference(0x4C));

  const std::u16string path = u"*\\ATavimore";
  // 528 bytes are 264 UTF-16 units. They are copied into a string rather than cast, which avoids
  // any demand on their alignment.
  const auto field = info.bytes(0x024, 528);
  std::u16string stored(264, u'\0');
  std::memcpy(stored.data(), field.data(), field.size());
  // Compares the whole field, so the padding is checked with the text: 11 units of path, then 253
  // zeros.
  EXPECT_EQ(stored, path + std::u16string(264 - path.size(), u'\0'));

  // The handler's address is that of a jump through an import slot, so the test reads the slot to
  // reach the runtime's function.
  const auto *error_handler = info.reference(0x01C);
  const void *const *slot = indirect_slot(program(), error_handler, kJumpThroughSlot);
  EXPECT_EQ(*slot, runtime_operation("ExceptHandler"));
}

// The two references give the first byte of each marker. The code between them therefore runs from
// start + 4 up to, but not including, end.
TEST_F(ProgramRecordsTest, CodeAreaMarkers) {
  const RecordView &info = records_.project_information;
  const auto *start = info.reference(0x00C);
  const auto *end = info.reference(0x010);
  const std::array<std::uint8_t, 4> start_marker = {0xE9, 0xE9, 0xE9, 0xE9};
  const std::array<std::uint8_t, 4> end_marker = {0x9E, 0x9E, 0x9E, 0x9E};
  EXPECT_TRUE(std::ranges::equal(program().bytes(start, 4, "start marker"), start_marker));
  EXPECT_TRUE(std::ranges::equal(program().bytes(end, 4, "end marker"), end_marker));
  EXPECT_LT(start, end);
  EXPECT_TRUE(in_executable_section(program(), start));
  EXPECT_EQ(program().section_of(start), program().section_of(end));
}

TEST_F(ProgramRecordsTest, DataAreaIsWritableAndZero) {
  const auto area = program().bytes(data_area(), kDataAreaSize, "data area");
  EXPECT_TRUE(in_writable_section(program(), area.data(), area.size()));
  // Holds for the image as loaded. Code that wrote to the area before this test would make it
  // fail.
  EXPECT_TRUE(all_zero(area));
  EXPECT_EQ(records_.project_information.u32(0x014) + 8, kDataAreaSize);
}

TEST_F(ProgramRecordsTest, ObjectTable) {
  const RecordView &table = records_.object_table;
  expect_numbers(table, {{0x00, 4, 0},
                         {0x0C, 4, kAllOnes},
                         {0x10, 4, 0},
                         {0x28, 2, 10},
                         {0x2A, 2, 1},
                         {0x2C, 2, 2},
                         {0x2E, 2, 1},
                         {0x44, 4, 0x409},
                         {0x48, 4, 0x409},
                         {0x4C, 4, 0},
                         {0x50, 4, 2}});
  expect_zero(table, {{0x34, 12}});
  // Positions are given relative to the data area because the absolute addresses change with the
  // image's load address.
  EXPECT_EQ(table.reference(0x04), data_area() + 0x2C);
  EXPECT_EQ(table.reference(0x14), data_area() + 0x1C);
  EXPECT_TRUE(same_bytes(table.bytes(0x18, 16), project::kProjectId));
  // The name is reached through a full address here, unlike the descriptor's names, which are
  // found by offset from the record.
  EXPECT_EQ(name_at(program(), table.reference(0x40)), "Tavimore");
  EXPECT_EQ(table.reference(0x30), records_.object_entry.address());
}

TEST_F(ProgramRecordsTest, ObjectEntryOfForm1AndTheBytesAfterIt) {
  const RecordView &entry = records_.object_entry;
  expect_numbers(
      entry,
      {{0x04, 4, kAllOnes}, {0x1C, 4, 2}, {0x24, 4, 0xFFFF}, {0x28, 4, 0x18083}, {0x2C, 4, 0}});
  expect_zero(entry, {{0x0C, 12}});
  EXPECT_EQ(entry.reference(0x00), records_.object_record.address());

  // Two 16-bit sizes and eight zero bytes fill the 12. The 72 appears again at 0x38 of the form's
  // bookkeeping record.
  const RecordView sizes(program(), entry.reference(0x08), 12, "object sizes");
  expect_numbers(sizes, {{0, 2, 12}, {2, 2, 72}});
  expect_zero(sizes, {{4, 8}});

  // The procedure-names area and the name follow the entry directly.
  const auto *after_entry = entry.address() + kObjectEntrySize;
  // The layout is fixed: the entry, 8 zero bytes, then the name. Anything placed between them
  // breaks both reference checks.
  EXPECT_EQ(entry.reference(0x20), after_entry);
  EXPECT_TRUE(all_zero(program().bytes(after_entry, 8, "procedure-names area")));
  EXPECT_EQ(entry.reference(0x18), after_entry + 8);
  EXPECT_EQ(name_at(program(), entry.reference(0x18)), "Form1");
}

TEST_F(ProgramRecordsTest, ProjectIdentifiersAreThreeDistinctOnes) {
  const auto form = records_.table_of_forms.bytes(0x04, 16);
  const auto object_table = records_.object_table.bytes(0x18, 16);
  const auto registration = records_.registration.bytes(0x10, 16);
  EXPECT_FALSE(std::ranges::equal(form, object_table));
  EXPECT_FALSE(std::ranges::equal(form, registration));
  EXPECT_FALSE(std::ranges::equal(object_table, registration));
  // Only the registration identifier is compared with its constant here. The other two are
  // compared in the tests of their own records.
  EXPECT_TRUE(same_bytes(registration, project::kRegistrationId));
}

// Apart from the references named, a bookkeeping record holds only zero and
// all-ones words.
void expect_only_zero_and_all_ones(const RecordView &record, std::size_t size,
                                   std::initializer_list<std::size_t> reference_offsets) {
  // Steps a word at a time, so `size` and the excepted offsets must be multiples of 4. An offset
  // that is not would never match and its word would be checked as filler.
  for (std::size_t offset = 0; offset < size; offset += 4) {
    if (std::find(reference_offsets.begin(), reference_offsets.end(), offset) !=
        reference_offsets.end())
      continue;
    const std::uint32_t word = record.u32(offset);
    EXPECT_TRUE(word == 0 || word == kAllOnes) << "word at offset 0x" << std::hex << offset;
  }
}

// Walks from the object table to the project's bookkeeping, through a list of one reference to the
// form's bookkeeping, and checks that each record points back to the one that led to it.
TEST_F(ProgramRecordsTest, BookkeepingRecordsReferToEachOtherBothWays) {
  const RecordView project(program(), records_.object_table.reference(0x08), 40,
                           "project bookkeeping");
  EXPECT_EQ(project.reference(0x04), records_.object_table.address());
  const RecordView list(program(), project.reference(0x10), 4, "bookkeeping list");
  const RecordView form(program(), list.reference(0), 64, "form bookkeeping");
  expect_only_zero_and_all_ones(project, 40, {0x04, 0x10});

  EXPECT_EQ(form.reference(0x04), records_.object_record.address());
  EXPECT_EQ(form.reference(0x08), project.address());
  expect_numbers(form, {{0x38, 4, 72}, {0x3C, 4, 4}});
  // Stops at 0x38 because the last two words hold the numbers 72 and 4 checked just above.
  expect_only_zero_and_all_ones(form, 0x38, {0x04, 0x08});

  const auto form_bookkeeping = offsetof(formsrt::ObjectRecord, bookkeeping);
  EXPECT_EQ(records_.object_record.reference(form_bookkeeping), form.address());
}

TEST_F(ProgramRecordsTest, RegistrationRecordRegistersNothing) {
  const RecordView &r = records_.registration;
  // The 0x30 and 0x40 are offsets within this record, to the two text fields checked at the end.
  // The first field is 16 bytes long and so ends where the second begins.
  expect_numbers(r, {{0x00, 4, 0},
                     {0x04, 4, 0x30},
                     {0x08, 4, 0x40},
                     {0x0C, 4, 0},
                     {0x20, 4, 0},
                     {0x24, 2, 0},
                     {0x26, 2, 1},
                     {0x28, 2, 0}});
  expect_zero(r, {{0x2A, 6}});
  expect_text_field(r, 0x30, 16, "Tavimore");
  expect_text_field(r, 0x40, 4, "");
}

using formsrt::ObjectRecord;

TEST_F(ProgramRecordsTest, ObjectRecordOfForm1) {
  const RecordView &r = records_.object_record;
  EXPECT_EQ(r.reference(offsetof(ObjectRecord, object_table)), records_.object_table.address());
  EXPECT_EQ(r.reference(offsetof(ObjectRecord, data)), data_area() + 8);
  expect_numbers(r, {{offsetof(ObjectRecord, event_source_count), 4, 3},
                     {offsetof(ObjectRecord, procedure_count), 2, 2},
                     {offsetof(ObjectRecord, slot_offsets), 2, 0x68},
                     {offsetof(ObjectRecord, slot_offsets) + 2, 2, 0x6C}});
  // Two fields of the record hold the address of the same array, so they must change together.
  EXPECT_EQ(r.reference(offsetof(ObjectRecord, event_sources)),
            r.reference(offsetof(ObjectRecord, event_sources_again)));
  // The number of procedures is stored in two records and has to agree.
  EXPECT_EQ(r.u16(offsetof(ObjectRecord, procedure_count)), records_.object_entry.u32(0x1C));
}

struct EventSource {
  const char *name;
  std::uint16_t event_count;
  std::uint32_t sink_position;
  formsrt::Guid class_id;
  std::uint16_t control_id;
  std::uint16_t word_after_id;
};

constexpr std::array<std::uint8_t, 8> kClassIdTail = {0xB7, 0x0C, 0x00, 0xAA,
                                                      0x00, 0x60, 0xD3, 0x93};
// The class identifiers differ only in their first 32 bits, so the shared rest is filled in here.
constexpr formsrt::Guid class_id(std::uint32_t first) {
  formsrt::Guid id{first, 0x6699, 0x11CF, {}};
  for (std::size_t i = 0; i < 8; ++i)
    id.data4[i] = kClassIdTail[i];
  return id;
}

// Paired with the image's records by index, so the order matters. The event counts add up to the
// 75 slots checked after the loop: 31 + 18 + 26.
const EventSource kEventSources[] = {
    {"Form", 31, 0x34, class_id(0x33AD4F3A), 0xFFFF, 0xFFFF},
    {"Label1", 18, 0x38, class_id(0x33AD4EDA), 3, 3},
    {"Picture1", 26, 0x3C, class_id(0x33AD4ED2), 2, 3},
};
constexpr std::size_t kEventSourceRecordSize = 40;

TEST_F(ProgramRecordsTest, EventSourceRecordsAndTheirEmptyEventTables) {
  const auto *first = records_.object_record.reference(offsetof(ObjectRecord, event_sources));
  std::size_t slots = 0;
  for (std::size_t i = 0; i < std::size(kEventSources); ++i) {
    const EventSource &expected = kEventSources[i];
    SCOPED_TRACE(expected.name);
    const RecordView source(program(), first + i * kEventSourceRecordSize, kEventSourceRecordSize,
                            "event source");
    expect_numbers(source, {{0x00, 2, 0x40},
                            {0x02, 2, expected.event_count},
                            {0x04, 4, expected.sink_position},
                            {0x0C, 2, expected.control_id},
                            {0x0E, 2, expected.word_after_id},
                            {0x24, 2, expected.control_id},
                            {0x26, 2, expected.word_after_id}});
    expect_zero(source, {{0x10, 8}});
    const auto class_bytes = program().bytes(source.reference(0x08), 16, "class identifier");
    // Compares raw memory, which works because the identifier's parts, 4 + 2 + 2 + 8 bytes, fill
    // 16 bytes without padding.
    EXPECT_EQ(0, std::memcmp(class_bytes.data(), &expected.class_id, 16));
    EXPECT_EQ(name_at(program(), source.reference(0x20)), expected.name);
    const auto *data = source.reference(0x1C);
    EXPECT_TRUE(data >= data_area() + 0x2C && data < data_area() + kDataAreaSize);

    // The table's length depends on the source: 24 + 4 * 31 = 148 bytes for the form, 96 for
    // Label1 and 128 for Picture1.
    const RecordView table(program(), source.reference(0x18),
                           kEventTableHeadSize + 4u * expected.event_count, "event table");
    EXPECT_EQ(table.u32(0x00), 0u);
    EXPECT_EQ(table.reference(0x04), source.address());
    EXPECT_EQ(table.reference(0x08), records_.object_record.address());
    // In the order of the table's words at 0x0C, 0x10 and 0x14. Each word leads to a jump through
    // an import slot, not straight to the runtime.
    const char *const operations[] = {"EVENT_SINK_QueryInterface", "EVENT_SINK_AddRef",
                                      "EVENT_SINK_Release"};
    for (std::size_t k = 0; k < 3; ++k) {
      const void *const *slot =
          indirect_slot(program(), table.reference(0x0C + 4 * k), kJumpThroughSlot);
      EXPECT_EQ(*slot, runtime_operation(operations[k])) << operations[k];
    }
    EXPECT_TRUE(all_zero(table.bytes(kEventTableHeadSize, 4u * expected.event_count)));
    slots += expected.event_count;
  }
  EXPECT_EQ(slots, 75u);
}

TEST_F(ProgramRecordsTest, SlotOffsetsLeadToEmptySlots20And21OfTheFormsTable) {
  // The form is the first source in the array, so the array's address is also that of its record.
  const auto *sources = records_.object_record.reference(offsetof(ObjectRecord, event_sources));
  const RecordView form_source(program(), sources, kEventSourceRecordSize, "form event source");
  const auto *table = form_source.reference(0x18);
  const std::size_t slot_count = form_source.u16(0x02);
  for (std::size_t i = 0; i < 2; ++i) {
    const std::uint16_t offset =
        records_.object_record.u16(offsetof(ObjectRecord, slot_offsets) + 2 * i);
    ASSERT_EQ((offset - kEventTableHeadSize) % 4, 0u);
    // Turns a byte offset into a slot number: 0x68 is 104, and (104 - 24) / 4 = 20; 0x6C gives 21.
    // Both are below the form's 31 slots.
    const std::size_t slot = (offset - kEventTableHeadSize) / 4;
    EXPECT_EQ(slot, 20 + i);
    EXPECT_LT(slot, slot_count);
    EXPECT_TRUE(all_zero(program().bytes(table + offset, 4, "slot")));
  }
}

// The adjusting subtraction of the no-source value from the first argument.
constexpr std::array<std::uint8_t, 8> kAdjustingEntry = {0x81, 0x6C, 0x24, 0x04,
                                                         0xFF, 0xFF, 0x00, 0x00};

// Each table entry points 8 bytes past an adjusting instruction, at a jump to the procedure. The
// test checks those 8 bytes, then follows the jump.
TEST_F(ProgramRecordsTest, ProcedureTableNamesThePlainEntriesOfBothProceduresInOrder) {
  const auto entries = procedure_table_of(program(), records_.object_record);
  ASSERT_EQ(entries.size(), 2u);
  const auto *code_start = records_.project_information.reference(0x00C);
  const auto *code_end = records_.project_information.reference(0x010);
  std::vector<const std::uint8_t *> procedures;
  for (const std::uint8_t *entry : entries) {
    EXPECT_TRUE(
        std::ranges::equal(program().bytes(entry - 8, 8, "adjusting entry"), kAdjustingEntry));
    // The jumps lie outside the marked code, and the end marker's own 4 bytes count as inside.
    // Only their targets belong between the markers.
    EXPECT_TRUE(entry < code_start || entry >= code_end + 4) << "entry inside the code area";
    procedures.push_back(jump_target(program(), entry));
  }
  // The first procedure may begin no earlier than the byte after the 4-byte start marker. The
  // second must come later and still start before the end marker.
  EXPECT_GE(procedures[0], code_start + 4);
  EXPECT_LT(procedures[0], procedures[1]);
  EXPECT_LT(procedures[1], code_end);
}

} // namespace
} // namespace tavimore::testing
