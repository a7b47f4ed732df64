// Tavimore.exe loaded into a test process, with bounds-checked reads of the
// records, code and imports it holds.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavimore::testing {

// `file_name` in the directory of the running test program.
std::wstring beside_test_program(const wchar_t *file_name);

class LoadedProgram {
public:
  // Loads the program, applies its relocations and binds its imports to the
  // modules beside it: a loader leaves an .exe that is loaded as a library
  // unrelocated and unbound. Throws std::runtime_error when it cannot.
  explicit LoadedProgram(const std::wstring &path);
  ~LoadedProgram();
  LoadedProgram(const LoadedProgram &) = delete;
  LoadedProgram &operator=(const LoadedProgram &) = delete;

  const std::uint8_t *base() const { return reinterpret_cast<const std::uint8_t *>(module_); }
  const IMAGE_NT_HEADERS32 &headers() const;
  std::size_t size() const { return headers().OptionalHeader.SizeOfImage; }

  bool contains(const void *address, std::size_t size) const;
  // The `size` bytes at `address`; throws std::out_of_range naming `what` when
  // they do not lie wholly inside the image.
  std::span<const std::uint8_t> bytes(const void *address, std::size_t size,
                                      const char *what) const;
  const std::uint8_t *at_rva(std::uint32_t rva) const { return base() + rva; }

  // The section that holds `address`, or null.
  const IMAGE_SECTION_HEADER *section_of(const void *address) const;
  const std::uint8_t *entry_point() const;

private:
  void bind_imports(const std::wstring &directory);
  void release();

  HMODULE module_ = nullptr;
  std::vector<HMODULE> imported_modules_;
};

// A record of the program: little-endian fields at offsets from its first byte.
class RecordView {
public:
  RecordView(const LoadedProgram &program, const void *address, std::size_t size, const char *name);

  const std::uint8_t *address() const { return bytes_.data(); }
  std::uint16_t u16(std::size_t offset) const;
  std::uint32_t u32(std::size_t offset) const;
  const std::uint8_t *reference(std::size_t offset) const;
  std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t size) const;
  // The zero-terminated name at `offset`, which must end inside the record.
  std::string name_at(std::size_t offset) const;

private:
  std::span<const std::uint8_t> bytes_;
  const char *name_;
};

// The zero-terminated 8-bit name at `address`, which must lie inside the image.
std::string name_at(const LoadedProgram &program, const void *address);

struct ImportEntry {
  bool by_ordinal;
  std::uint16_t ordinal;
  std::string name;
  const void *const *slot; // its slot of the import address table
};

struct ImportedModule {
  std::string name;
  std::vector<ImportEntry> entries;
};

std::vector<ImportedModule> imports_of(const LoadedProgram &program);

// The slot that the indirect jump or call at `code` goes through
// (jmp *[slot] is FF 25, call *[slot] is FF 15); throws std::runtime_error otherwise.
const void *const *indirect_slot(const LoadedProgram &program, const void *code,
                                 std::uint8_t modrm);
// The target of the relative jump at `code` (EB rel8 or E9 rel32).
const std::uint8_t *jump_target(const LoadedProgram &program, const void *code);

// The records EntryStub leads to: its push gives the project descriptor.
const std::uint8_t *project_descriptor_of(const LoadedProgram &program);

// Record sizes and the offsets by which the tests walk from record to record.
inline constexpr std::size_t kDescriptorSize = 148;
inline constexpr std::size_t kTableOfFormsEntrySize = 80;
inline constexpr std::size_t kProjectInformationSize = 572;
inline constexpr std::size_t kObjectTableSize = 84;
inline constexpr std::size_t kObjectEntrySize = 48;
inline constexpr std::size_t kRegistrationSize = 68;

struct ProgramRecords {
  RecordView descriptor;
  RecordView table_of_forms;
  RecordView project_information;
  RecordView object_table;
  RecordView object_entry;
  RecordView registration;
  RecordView object_record;
};

// Walks from the entry stub to every record, each checked to lie in the image.
ProgramRecords program_records(const LoadedProgram &program);

// The form's procedure table, read through its object record.
std::vector<const std::uint8_t *> procedure_table_of(const LoadedProgram &program,
                                                     const RecordView &object_record);

using Procedure = std::uint32_t(__stdcall *)(std::uint32_t);

} // namespace tavimore::testing
