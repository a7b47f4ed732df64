// The project descriptor and every record it leads to: constant data that the
// forms runtime reads, with real references among the records. No C runtime
// runs in this program, so every object here is constinit.
#include <cstddef>
#include <cstdint>

#include "formsrt/project_records.h"
#include "formsrt/runtime_classes.h"
#include "main_window/form1_values.h"
#include "main_window/program_symbols.h"
#include "main_window/project_identity.h"

namespace {

using namespace formsrt;
namespace project = tavimore::project;
namespace label1 = tavimore::main_window::label1;
namespace picture1 = tavimore::main_window::picture1;

constexpr std::uint32_t kAllOnes = 0xFFFFFFFF;
constexpr std::uint32_t kLocaleEnglishUs = 0x409;
// Sizes procedure_table and is also the count stated in the object entry and the object record, so
// the three stay equal.
constexpr std::uint16_t kProcedureCount = 2;

// Sink positions in the form object rise by 4 from here, in record order.
constexpr std::uint32_t kFirstSinkPosition = 0x34;

// The data area belongs to the runtime; these are the places the records give it.
constexpr std::size_t kDataAreaSize = 2540;
// The records give the runtime both data_area itself and the place 8 bytes into it, with 2540 - 8
// = 2532 bytes as the size from there. The offsets below count from the start of data_area, not
// from this place.
constexpr std::size_t kDataOffset = 8;
constexpr std::size_t kObjectTableData1 = 0x1C;
constexpr std::size_t kObjectTableData2 = 0x2C;
constexpr std::size_t kEventSourceData = 0x40; // then 4 bytes per source

// Usable in constant expressions, which the constinit records require. The zero byte is not
// counted, so a caller that wants it stored must copy one more.
constexpr std::size_t text_length(const char *text) {
  std::size_t length = 0;
  while (text[length] != 0)
    ++length;
  return length;
}

// The name with its zero byte at `field`, zeros to the end of the field.
template <std::size_t N> constexpr void put_name(char (&field)[N], const char *name) {
  // Writes all N bytes, so nothing in the field is left over from before. The name must be shorter
  // than N: at N characters or more it would be cut and the field would have no zero byte.
  for (std::size_t i = 0; i < N; ++i)
    field[i] = i < text_length(name) ? name[i] : 0;
}

#pragma pack(push, 1)
// Form1's object entry and the bytes that follow it: the procedure-names area,
// which names no procedure, and the object's name.
struct ObjectEntries {
  // Packed, so the three parts follow each other without padding. The entry points at the other
  // two parts, and the length of form1_name follows from the literal, zero byte included.
  ObjectEntry form1;
  std::uint8_t procedure_names[8];
  char form1_name[sizeof("Form1")];
};

// What the object entry's sizes reference leads to.
struct ObjectSizes {
  std::uint16_t first;
  std::uint16_t second;
  std::uint8_t zero[8];
};
#pragma pack(pop)
static_assert(offsetof(ObjectEntries, procedure_names) == sizeof(ObjectEntry));
static_assert(sizeof(ObjectSizes) == 12);

// The one object here that is not const: the records are only read, while this memory starts as
// zeros and is there to be written.
constinit std::uint8_t data_area[kDataAreaSize];
static_assert(kDataAreaSize - kDataOffset == 2532);

// The records point at each other in circles, so no order of definition would do without these
// declarations. An address is a constant even before its object is defined, which lets constinit
// accept the references.
extern const ProjectInformation project_information;
extern const TableOfFormsEntry table_of_forms[1];
extern const RegistrationRecord registration;
extern const ObjectTable object_table;
extern const ObjectEntries object_entries;
extern const ProjectBookkeeping project_bookkeeping;
extern const FormBookkeeping form1_bookkeeping;
extern const ObjectRecord form1_object_record;
extern const EventSourceRecord event_sources[3];
extern const EventTable<kFormEventCount> form_events;
extern const EventTable<kLabelEventCount> label_events;
extern const EventTable<kPictureBoxEventCount> picture_box_events;

// Built in two steps: first the fixed fields, with the four name offsets at 0 and the names empty,
// then the signature and the names, whose offsets are known only as they are appended.
constexpr ProjectDescriptor make_project_descriptor() {
  ProjectDescriptor d{
      .signature = {},
      .runtime_version = 8176,
      .first_text = "*",
      .second_text = "~",
      .descriptor_revision = 10,
      .locale = kLocaleEnglishUs,
      .second_locale = 0,
      .startup_procedure = nullptr,
      .project_info = &project_information,
      .class_flags = {0x0030F003, 0xFFFFFF00},
      .thread_flags = 8,
      .thread_count = 1,
      .form_count = 1,
      .outside_control_count = 0,
      .runtime_build = 233,
      .forms = table_of_forms,
      .outside_controls = table_of_forms,
      .registration = &registration,
      .description_offset = 0,
      .executable_name_offset = 0,
      .help_file_offset = 0,
      .project_name_offset = 0,
      .zero = {},
      .names = {},
  };
  // An array member cannot be initialised from another array, so the signature is copied byte by
  // byte. The field's size sets how many bytes are taken.
  for (std::size_t i = 0; i < sizeof(d.signature); ++i)
    d.signature[i] = kDescriptorSignature[i];
  std::size_t at = 0;
  // Appends a name to d.names and returns its offset from the start of the descriptor, not from
  // names. The loop runs to i <= length so that the zero byte is copied too: "Tavimore" takes 8 +
  // 1 = 9 bytes. A write past the end of names would fail to compile, since the function is
  // evaluated as a constant.
  auto append_name = [&](const char *name) {
    const auto offset = static_cast<std::uint32_t>(offsetof(ProjectDescriptor, names) + at);
    for (std::size_t i = 0; i <= text_length(name); ++i)
      d.names[at++] = name[i];
    return offset;
  };
  // The order of these calls is the order of the names in the record. With names at 0x78, the
  // first name takes 9 bytes and the executable name starts at 0x78 + 9 = 0x81.
  d.description_offset = append_name(project::kProjectName);
  d.executable_name_offset = append_name(project::kProjectName);
  d.help_file_offset = append_name("");
  d.project_name_offset = append_name(project::kProjectName);
  return d;
}
// These checks tie the layout to the present project name. A name of another length moves the
// offsets, so the size of the names field and the numbers here must change with it. The last name
// starts at 0x8B and its 9 bytes end at 0x94, exactly the end of the descriptor.
static_assert(make_project_descriptor().executable_name_offset == 0x81);
static_assert(make_project_descriptor().project_name_offset == 0x8B);
static_assert(make_project_descriptor().project_name_offset + sizeof(project::kProjectName) ==
              sizeof(ProjectDescriptor));

// One entry per form, matching form_count in the descriptor. The description is known here only by
// its address, so the compiler cannot compare description_length with the data: the constant must
// change whenever the stream does.
constinit const TableOfFormsEntry table_of_forms[1] = {{
    .entry_size = sizeof(TableOfFormsEntry),
    .form_id = guid_from_bytes(project::kForm1Id),
    .zero1 = {},
    .form_flags = 400,
    .zero2 = 0,
    .zero3 = {},
    .description_length = tavimore::main_window::kForm1DescriptionLength,
    .zero4 = 0,
    .description = form1_description,
    .form_revision = 76,
}};

constexpr char16_t kProjectPathPrefix[] = u"*\\A";

constexpr ProjectInformation make_project_information() {
  // The outside control count is 0, yet the list address is still set, to table_of_forms, as in
  // the project descriptor. The code bounds are addresses from the assembly file, so they follow
  // the code when its size changes.
  ProjectInformation info{
      .info_version = 500,
      .object_table = &object_table,
      .zero1 = 0,
      .code_start = code_area_start,
      .code_end = code_area_end,
      .data_size = kDataAreaSize - kDataOffset,
      .data = &data_area[kDataOffset],
      .error_handler = error_handler_entry,
      .data_area = data_area,
      .project_path = {},
      .outside_controls = table_of_forms,
      .outside_control_count = 0,
  };
  // The path is the prefix and the project name run together, *\ATavimore, 3 + 8 = 11 UTF-16
  // units. Neither loop copies a zero; the units left from the empty initialiser end the text, so
  // the field must be longer than the two parts together.
  std::size_t at = 0;
  for (std::size_t i = 0; kProjectPathPrefix[i] != 0; ++i)
    info.project_path[at++] = kProjectPathPrefix[i];
  for (std::size_t i = 0; project::kProjectName[i] != 0; ++i)
    info.project_path[at++] = static_cast<char16_t>(project::kProjectName[i]);
  return info;
}

constinit const ProjectInformation project_information = make_project_information();

// Both object counts must equal the number of entries that objects leads to, here the single entry
// for Form1. The bookkeeping record points back to this table.
constinit const ObjectTable object_table = {
    .zero1 = 0,
    .data_2c = &data_area[kObjectTableData2],
    .bookkeeping = &project_bookkeeping,
    .all_ones = kAllOnes,
    .zero2 = 0,
    .data_1c = &data_area[kObjectTableData1],
    .project_id = guid_from_bytes(project::kProjectId),
    .table_version = 10,
    .object_count = 1,
    .reserved_count = 2,
    .object_count_again = 1,
    .objects = &object_entries.form1,
    .zero3 = {},
    .project_name = project::kProjectName,
    .locale = kLocaleEnglishUs,
    .second_locale = kLocaleEnglishUs,
    .zero4 = 0,
    .table_revision = 2,
};

constinit const ObjectSizes form1_object_sizes = {.first = 12, .second = 72, .zero = {}};

// The entry refers to parts of the very object being initialised. Only their addresses are taken,
// not their contents, so this is still a constant.
constinit const ObjectEntries object_entries = {
    .form1 =
        {
            .object_record = &form1_object_record,
            .all_ones = kAllOnes,
            .object_sizes = &form1_object_sizes,
            .zero1 = {},
            .name = object_entries.form1_name,
            .procedure_count = kProcedureCount,
            .procedure_names = object_entries.procedure_names,
            .no_source = kFormSourceId,
            .type_flags = 0x18083,
            .zero2 = 0,
        },
    .procedure_names = {},
    .form1_name = "Form1",
};

// Holds one pointer for each object in the object table, so an object added there needs its
// bookkeeping record added here.
constinit const FormBookkeeping *const bookkeeping_list[1] = {&form1_bookkeeping};

// Besides their references, both bookkeeping records hold only zero and
// all-ones words; the list's length is the object table's business.
constinit const ProjectBookkeeping project_bookkeeping = {
    .zero1 = 0,
    .object_table = &object_table,
    .all_ones1 = kAllOnes,
    .zero2 = 0,
    .objects = bookkeeping_list,
    .zero3 = {},
    .all_ones2 = {kAllOnes, kAllOnes},
};

// Links the form both ways: to its object record, which points back here, and to the project's
// bookkeeping, which reaches this record through the list.
constinit const FormBookkeeping form1_bookkeeping = {
    .zero1 = 0,
    .object_record = &form1_object_record,
    .project = &project_bookkeeping,
    .all_ones1 = {kAllOnes, kAllOnes, kAllOnes, kAllOnes},
    .zero2 = {},
    .object_size = kFormObjectSize,
    .object_alignment = 4,
};

constexpr RegistrationRecord make_registration() {
  // The offsets count from the start of this record. The names lie in fields of fixed size, so
  // offsetof gives their places at once and a longer name does not move the next one, unlike in
  // the project descriptor. The identifier is the registration's own, different from the one in
  // the object table.
  RegistrationRecord r{
      .entries_offset = 0,
      .project_name_offset = offsetof(RegistrationRecord, project_name),
      .second_name_offset = offsetof(RegistrationRecord, second_name),
      .description_offset = 0,
      .project_id = guid_from_bytes(project::kRegistrationId),
      .zero1 = 0,
      .zero2 = 0,
      .registration_version = 1,
      .zero3 = 0,
      .zero4 = {},
      .project_name = {},
      .second_name = {},
  };
  put_name(r.project_name, project::kProjectName);
  put_name(r.second_name, "");
  return r;
}

constinit const RegistrationRecord registration = make_registration();

// The two procedures, by their plain entries.
constinit const void *const procedure_table[kProcedureCount] = {Form1_ShowModalEntry,
                                                                Form1_EmptyEntry};

// Byte offsets into the form's event table that lead to its slots 20 and 21.
constexpr std::uint16_t kSlotOffsets[2] = {0x68, 0x6C};
// The head is six 4-byte words, 24 bytes or 0x18, so slot 20 lies at 0x18 + 20 * 4 = 0x68 and slot
// 21 at 0x6C. A change to the head or to the slot size stops the build here.
static_assert(kSlotOffsets[0] == offsetof(EventTable<kFormEventCount>, slots[20]));
static_assert(kSlotOffsets[1] == offsetof(EventTable<kFormEventCount>, slots[21]));

// Gathers what belongs to Form1: its data, bookkeeping, event sources and procedures. The event
// source count must match the length of event_sources, and both references to that array must lead
// to the same place.
constinit const ObjectRecord form1_object_record = {
    .zero1 = 0,
    .object_table = &object_table,
    .data = &data_area[kDataOffset],
    .bookkeeping = &form1_bookkeeping,
    .event_source_count = 3,
    .event_sources = event_sources,
    .event_sources_again = event_sources,
    .procedure_count = kProcedureCount,
    .zero2 = 0,
    .procedure_table = procedure_table,
    .slot_offsets = {kSlotOffsets[0], kSlotOffsets[1]},
    .zero3 = 0,
};

// Event source `index`, in the order form, Label1, Picture1.
constexpr EventSourceRecord event_source(std::size_t index, std::uint16_t event_count,
                                         const Guid &class_id, std::uint16_t control_id,
                                         std::uint16_t word_after_id, const void *event_table,
                                         const char *name) {
  // The index, not the control id, sets the sink position and the data word. Label1 has index 1
  // and id 3, so its sink is at 0x34 + 4 = 0x38 and its data at 0x40 + 4 = 0x44; Picture1, index 2
  // and id 2, gets 0x3C and 0x48.
  return {
      .leading_word = 0x40,
      .event_count = event_count,
      .sink_position = static_cast<std::uint32_t>(kFirstSinkPosition + 4 * index),
      .class_id = &class_id,
      .control_id = control_id,
      .word_after_id = word_after_id,
      .zero = {},
      .event_table = event_table,
      .data = &data_area[kEventSourceData + 4 * index],
      .name = name,
      .control_id_again = control_id,
      .word_after_id_again = word_after_id,
  };
}

// The index passed must equal the element's place in the array. Each event count must be that of
// the table named beside it, because the table reaches the record as a plain address without its
// size.
constinit const EventSourceRecord event_sources[3] = {
    event_source(0, kFormEventCount, kFormClassId, kFormSourceId, kFormSourceId, &form_events,
                 "Form"),
    event_source(1, kLabelEventCount, kLabelClassId, label1::kControlId, 3, &label_events,
                 label1::kName),
    event_source(2, kPictureBoxEventCount, kPictureBoxClassId, picture1::kControlId, 3,
                 &picture_box_events, picture1::kName),
};

// Every slot is empty: no event leads to a procedure of the program.
template <std::size_t SlotCount>
constexpr EventTable<SlotCount> empty_event_table(const EventSourceRecord &source) {
  // The source record and its table point at each other, so a table must be given the source that
  // names it. The head carries the addresses of the runtime's import thunks, and the empty
  // initialiser zeroes all the slots.
  return {
      .head =
          {
              .zero = 0,
              .source = &source,
              .object_record = &form1_object_record,
              .query_interface = event_sink_query_interface,
              .add_ref = event_sink_add_ref,
              .release = event_sink_release,
          },
      .slots = {},
  };
}

// The table sizes come from the same constants as the event counts in event_sources, which keeps
// the two in step.
constinit const EventTable<kFormEventCount> form_events =
    empty_event_table<kFormEventCount>(event_sources[0]);
constinit const EventTable<kLabelEventCount> label_events =
    empty_event_table<kLabelEventCount>(event_sources[1]);
constinit const EventTable<kPictureBoxEventCount> picture_box_events =
    empty_event_table<kPictureBoxEventCount>(event_sources[2]);

} // namespace

// The record EntryStub hands to the runtime.
extern "C" constinit const ProjectDescriptor project_descriptor = make_project_descriptor();
