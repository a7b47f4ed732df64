// Layouts of the constant records a program hands to the forms runtime.
// Every record is packed: fields follow one another with no filler, numbers are
// little-endian and references are 32-bit addresses within the program.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void *) == 4, "project records hold 32-bit addresses");

namespace formsrt {

#pragma pack(push, 1)

struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
};
static_assert(sizeof(Guid) == 16);

struct TableOfFormsEntry;
struct ProjectInformation;
struct RegistrationRecord;
struct ObjectTable;
struct ObjectEntry;
struct ObjectRecord;
struct EventSourceRecord;
struct ProjectBookkeeping;
struct FormBookkeeping;

// The four bytes that open every project descriptor the runtime accepts.
inline constexpr char kDescriptorSignature[4] = {'T', 'v', 'F', 'r'};

struct ProjectDescriptor {
  char signature[4];                         // 0x00 kDescriptorSignature
  std::uint16_t runtime_version;             // 0x04 8176
  char first_text[14];                       // 0x06 "*"
  char second_text[14];                      // 0x14 "~"
  std::uint16_t descriptor_revision;         // 0x22 10
  std::uint32_t locale;                      // 0x24 0x409
  std::uint32_t second_locale;               // 0x28 0
  const void *startup_procedure;             // 0x2C 0: start with the start-up form
  const ProjectInformation *project_info;    // 0x30
  std::uint32_t class_flags[2];              // 0x34 0x0030F003, 0xFFFFFF00
  std::uint32_t thread_flags;                // 0x3C 8
  std::uint32_t thread_count;                // 0x40 1
  std::uint16_t form_count;                  // 0x44 1
  std::uint16_t outside_control_count;       // 0x46 0
  std::uint32_t runtime_build;               // 0x48 233
  const TableOfFormsEntry *forms;            // 0x4C
  const void *outside_controls;              // 0x50 the forms table's address
  const RegistrationRecord *registration;    // 0x54
  std::uint32_t description_offset;          // 0x58 0x78
  std::uint32_t executable_name_offset;      // 0x5C 0x81
  std::uint32_t help_file_offset;            // 0x60 0x8A
  std::uint32_t project_name_offset;         // 0x64 0x8B
  std::uint8_t zero[16];                     // 0x68
  char names[28];                            // 0x78
};
static_assert(sizeof(ProjectDescriptor) == 148);
static_assert(offsetof(ProjectDescriptor, locale) == 0x24);
static_assert(offsetof(ProjectDescriptor, startup_procedure) == 0x2C);
static_assert(offsetof(ProjectDescriptor, forms) == 0x4C);
static_assert(offsetof(ProjectDescriptor, zero) == 0x68);
static_assert(offsetof(ProjectDescriptor, names) == 0x78);

struct TableOfFormsEntry {
  std::uint32_t entry_size;                  // 0x00 80
  Guid form_id;                              // 0x04
  std::uint32_t zero1[5];                    // 0x14
  std::uint32_t form_flags;                  // 0x28 400
  std::uint32_t zero2;                       // 0x2C
  std::uint8_t zero3[16];                    // 0x30
  std::uint32_t description_length;          // 0x40 1,552,411
  std::uint32_t zero4;                       // 0x44
  const std::uint8_t *description;           // 0x48
  std::uint32_t form_revision;               // 0x4C 76
};
static_assert(sizeof(TableOfFormsEntry) == 80);
static_assert(offsetof(TableOfFormsEntry, description_length) == 0x40);
static_assert(offsetof(TableOfFormsEntry, description) == 0x48);

struct ProjectInformation {
  std::uint32_t info_version;                // 0x000 500
  const ObjectTable *object_table;           // 0x004
  std::uint32_t zero1;                       // 0x008
  const std::uint8_t *code_start;            // 0x00C start marker E9 E9 E9 E9
  const std::uint8_t *code_end;              // 0x010 end marker 9E 9E 9E 9E
  std::uint32_t data_size;                   // 0x014 2,532
  void *data;                                // 0x018 data area + 8
  const void *error_handler;                 // 0x01C the program's entry into ExceptHandler
  void *data_area;                           // 0x020
  char16_t project_path[264];                // 0x024 u"*\\ATavimore"
  const void *outside_controls;              // 0x234
  std::uint32_t outside_control_count;       // 0x238
};
static_assert(sizeof(ProjectInformation) == 572);
static_assert(offsetof(ProjectInformation, project_path) == 0x24);
static_assert(offsetof(ProjectInformation, outside_controls) == 0x234);

struct ObjectTable {
  std::uint32_t zero1;                       // 0x00
  void *data_2c;                             // 0x04 data area + 0x2C
  const ProjectBookkeeping *bookkeeping;     // 0x08
  std::uint32_t all_ones;                    // 0x0C 0xFFFFFFFF
  std::uint32_t zero2;                       // 0x10
  void *data_1c;                             // 0x14 data area + 0x1C
  Guid project_id;                           // 0x18
  std::uint16_t table_version;               // 0x28 10
  std::uint16_t object_count;                // 0x2A 1
  std::uint16_t reserved_count;              // 0x2C 2
  std::uint16_t object_count_again;          // 0x2E 1
  const ObjectEntry *objects;                // 0x30
  std::uint32_t zero3[3];                    // 0x34
  const char *project_name;                  // 0x40
  std::uint32_t locale;                      // 0x44 0x409
  std::uint32_t second_locale;               // 0x48 0x409
  std::uint32_t zero4;                       // 0x4C
  std::uint32_t table_revision;              // 0x50 2
};
static_assert(sizeof(ObjectTable) == 84);
static_assert(offsetof(ObjectTable, project_id) == 0x18);
static_assert(offsetof(ObjectTable, objects) == 0x30);
static_assert(offsetof(ObjectTable, project_name) == 0x40);

struct ObjectEntry {
  const ObjectRecord *object_record;         // 0x00
  std::uint32_t all_ones;                    // 0x04 0xFFFFFFFF
  const void *object_sizes;                  // 0x08 12, 72, then 8 zero bytes
  std::uint32_t zero1[3];                    // 0x0C
  const char *name;                          // 0x18 "Form1"
  std::uint32_t procedure_count;             // 0x1C 2
  const void *procedure_names;               // 0x20 8 bytes, no name
  std::uint32_t no_source;                   // 0x24 0xFFFF
  std::uint32_t type_flags;                  // 0x28 0x18083
  std::uint32_t zero2;                       // 0x2C
};
static_assert(sizeof(ObjectEntry) == 48);
static_assert(offsetof(ObjectEntry, procedure_count) == 0x1C);
static_assert(offsetof(ObjectEntry, type_flags) == 0x28);

struct RegistrationRecord {
  std::uint32_t entries_offset;              // 0x00 0: nothing to register
  std::uint32_t project_name_offset;         // 0x04 0x30
  std::uint32_t second_name_offset;          // 0x08 0x40
  std::uint32_t description_offset;          // 0x0C 0
  Guid project_id;                           // 0x10
  std::uint32_t zero1;                       // 0x20
  std::uint16_t zero2;                       // 0x24
  std::uint16_t registration_version;        // 0x26 1
  std::uint16_t zero3;                       // 0x28
  std::uint8_t zero4[6];                     // 0x2A
  char project_name[16];                     // 0x30 "Tavimore"
  char second_name[4];                       // 0x40 ""
};
static_assert(sizeof(RegistrationRecord) == 68);
static_assert(offsetof(RegistrationRecord, project_name) == 0x30);

// The project's bookkeeping record: the object table and the list of the
// objects' bookkeeping records.
struct ProjectBookkeeping {
  std::uint32_t zero1;                       // 0x00
  const ObjectTable *object_table;           // 0x04
  std::uint32_t all_ones1;                   // 0x08
  std::uint32_t zero2;                       // 0x0C
  const FormBookkeeping *const *objects;     // 0x10 list of one entry
  std::uint32_t zero3[3];                    // 0x14
  std::uint32_t all_ones2[2];                // 0x20
};
static_assert(sizeof(ProjectBookkeeping) == 40);

// The form's bookkeeping record, tied to its object record both ways.
struct FormBookkeeping {
  std::uint32_t zero1;                       // 0x00
  const ObjectRecord *object_record;         // 0x04
  const ProjectBookkeeping *project;         // 0x08
  std::uint32_t all_ones1[4];                // 0x0C
  std::uint32_t zero2[7];                    // 0x1C
  std::uint32_t object_size;                 // 0x38 72
  std::uint32_t object_alignment;            // 0x3C 4
};
static_assert(sizeof(FormBookkeeping) == 64);

// The form's object record: its event sources and its procedures.
struct ObjectRecord {
  std::uint32_t zero1;                          // 0x00
  const ObjectTable *object_table;              // 0x04
  void *data;                                   // 0x08 data area + 8
  const FormBookkeeping *bookkeeping;           // 0x0C
  std::uint32_t event_source_count;             // 0x10 3
  const EventSourceRecord *event_sources;       // 0x14
  const EventSourceRecord *event_sources_again; // 0x18
  std::uint16_t procedure_count;                // 0x1C 2
  std::uint16_t zero2;                          // 0x1E
  const void *const *procedure_table;           // 0x20
  std::uint16_t slot_offsets[2];                // 0x24 0x68, 0x6C
  std::uint32_t zero3;                          // 0x28
};
static_assert(sizeof(ObjectRecord) == 44);
static_assert(offsetof(ObjectRecord, event_sources) == 0x14);
static_assert(offsetof(ObjectRecord, procedure_table) == 0x20);
static_assert(offsetof(ObjectRecord, slot_offsets) == 0x24);

struct EventSourceRecord {
  std::uint16_t leading_word;                // 0x00 0x40
  std::uint16_t event_count;                 // 0x02 slots in the event table
  std::uint32_t sink_position;               // 0x04 offset of the sink in the form object
  const Guid *class_id;                      // 0x08
  std::uint16_t control_id;                  // 0x0C 0xFFFF for the form
  std::uint16_t word_after_id;               // 0x0E
  std::uint32_t zero[2];                     // 0x10
  const void *event_table;                   // 0x18 EventTableHead followed by the slots
  void *data;                                // 0x1C a place in the data area
  const char *name;                          // 0x20
  std::uint16_t control_id_again;            // 0x24
  std::uint16_t word_after_id_again;         // 0x26
};
static_assert(sizeof(EventSourceRecord) == 40);
static_assert(offsetof(EventSourceRecord, event_table) == 0x18);

// Head of an event table. From `query_interface` on, head and slots form the
// method table that the source's event sink refers to: slot k is method 3 + k.
struct EventTableHead {
  std::uint32_t zero;                        // 0x00
  const EventSourceRecord *source;           // 0x04
  const ObjectRecord *object_record;         // 0x08
  const void *query_interface;               // 0x0C EVENT_SINK_QueryInterface
  const void *add_ref;                       // 0x10 EVENT_SINK_AddRef
  const void *release;                       // 0x14 EVENT_SINK_Release
};
static_assert(sizeof(EventTableHead) == 24);

template <std::size_t SlotCount> struct EventTable {
  EventTableHead head;
  const void *slots[SlotCount];
};

// Describes how the runtime's error handler cleans up after a procedure.
struct ProcedureDescriptor {
  std::uint16_t frame_words;                 // 0x00 words after the handler record
  std::uint16_t argument_bytes;              // 0x02
  std::uint32_t zero1;                       // 0x04
  const void *cleanup;                       // 0x08 the procedure's clean-up block
  std::uint32_t zero2;                       // 0x0C
};
static_assert(sizeof(ProcedureDescriptor) == 16);

// The frame words of a procedure that links the runtime's error handler:
// the handler record (link, handler) then two words for the handler.
struct ProcedureFrame {
  const ProcedureFrame *link;
  const void *handler;
  void *saved_stack;
  const ProcedureDescriptor *descriptor;
};
static_assert(sizeof(ProcedureFrame) == 16);

#pragma pack(pop)

} // namespace formsrt
