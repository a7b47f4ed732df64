/*
 * Loads a program image into the current process as a library and makes it usable there:
 * relocations are applied first, then the import slots are filled from modules in the program's
 * directory. After that the image is read in place through bounds-checked helpers. RecordView
 * wraps one record, and program_records follows the addresses stored in records from the entry
 * stub to the object record. Views and spans point into the mapped image, so they are valid only
 * while their LoadedProgram lives.
 */
#include "tests/win32/records_loaded_program.h"

#include <cstring>
#include <stdexcept>

#include "formsrt/project_records.h"

namespace tavimore::testing {
namespace {

// Keeps the low byte of each character, which is enough for an ASCII path in an error message.
std::string narrow(const std::wstring &text) {
  return std::string(text.begin(), text.end());
}

// Assembles the word byte by byte, so `p` needs no alignment: 08 10 40 00 gives 0x00401008. The
// top byte is widened to unsigned first, since shifting it as an int could reach the sign bit.
std::uint32_t read_u32(const std::uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

const IMAGE_DATA_DIRECTORY &import_directory(const LoadedProgram &program) {
  return program.headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
}

// The top bit of a lookup word selects the kind of import: 0x80000064 means ordinal 100 and leaves
// the name empty. Otherwise the word is the RVA of a 16-bit hint followed by the name.
ImportEntry import_entry(const LoadedProgram &program, std::uint32_t lookup,
                         const void *const *slot) {
  if (lookup & IMAGE_ORDINAL_FLAG32)
    return {true, static_cast<std::uint16_t>(IMAGE_ORDINAL32(lookup)), {}, slot};
  const auto *by_name = program.at_rva(lookup);
  // Covers the hint and the first byte of the name; name_at checks the rest while it looks for the
  // closing zero.
  program.bytes(by_name, sizeof(WORD) + 1, "import name");
  return {false, 0, name_at(program, by_name + sizeof(WORD)), slot};
}

// Adds `delta` to the 32-bit word at `word`, writable for the moment.
void relocate_word(std::uint8_t *word, std::uint32_t delta) {
  DWORD protection = 0;
  if (!VirtualProtect(word, 4, PAGE_EXECUTE_READWRITE, &protection))
    throw std::runtime_error("cannot make a relocated word writable");
  // Copied through a local because relocated words may sit at unaligned addresses inside
  // instructions.
  std::uint32_t value;
  std::memcpy(&value, word, 4);
  // Unsigned wraparound handles a move in either direction: a delta of 0xFFF00000 lowers the
  // address by 0x00100000.
  value += delta;
  std::memcpy(word, &value, 4);
  VirtualProtect(word, 4, protection, &protection);
  // The word may be part of an instruction, so stale copies in the instruction cache are discarded
  // before the code runs.
  FlushInstructionCache(GetCurrentProcess(), word, 4);
}

// An .exe loaded as a library may be left where it landed without its
// relocations applied; applies them once and records the new base.
void apply_relocations(HMODULE module) {
  auto *base = reinterpret_cast<std::uint8_t *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
  // The distance between where the image sits and where its header says it belongs. An image at
  // 0x10000000 with a preferred base of 0x00400000 gives 0x0FC00000, which turns a stored
  // 0x00401008 into 0x10001008.
  const std::uint32_t delta = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(base)) -
                              nt->OptionalHeader.ImageBase;
  if (delta == 0)
    return;
  const IMAGE_DATA_DIRECTORY &directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
  std::size_t offset = 0;
  while (offset + sizeof(IMAGE_BASE_RELOCATION) <= directory.Size) {
    const auto *block =
        reinterpret_cast<const IMAGE_BASE_RELOCATION *>(base + directory.VirtualAddress + offset);
    // A block smaller than its own header is refused because a size of zero would keep the loop at
    // the same offset for ever. Comparing with the remaining bytes avoids an overflowing sum.
    if (block->SizeOfBlock < sizeof(*block) || block->SizeOfBlock > directory.Size - offset)
      throw std::runtime_error("relocation block at offset " + std::to_string(offset) +
                               " runs past the relocation directory");
    const auto *entries = reinterpret_cast<const std::uint16_t *>(block + 1);
    // The entries are 16-bit words after the 8-byte header, so a block of 12 bytes holds two.
    const std::size_t count = (block->SizeOfBlock - sizeof(*block)) / 2;
    for (std::size_t i = 0; i < count; ++i) {
      // The top four bits are the type and the low twelve the offset in the block's page: 0x3008
      // is type 3 at offset 8. Absolute entries are padding.
      const unsigned type = entries[i] >> 12;
      if (type == IMAGE_REL_BASED_ABSOLUTE)
        continue;
      if (type != IMAGE_REL_BASED_HIGHLOW)
        throw std::runtime_error("relocation of type " + std::to_string(type) +
                                 " in the block at offset " + std::to_string(offset));
      relocate_word(base + block->VirtualAddress + (entries[i] & 0xFFF), delta);
    }
    offset += block->SizeOfBlock;
  }
  // Done last, so that the header names the real base once the words are moved. Another pass over
  // the same mapped image then finds a delta of zero and does not add it twice.
  relocate_word(reinterpret_cast<std::uint8_t *>(&nt->OptionalHeader.ImageBase), delta);
}

// Keeps the trailing separator so that a file name can be appended directly. A path without a
// separator gives an empty string, because npos + 1 wraps to 0.
std::wstring directory_of(const std::wstring &path) {
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The operation an import entry names, from `module`.
void *imported_operation(HMODULE module, const ImportEntry &entry) {
  // GetProcAddress accepts an ordinal in place of a name pointer, which is what the macro builds.
  const char *name = entry.by_ordinal ? MAKEINTRESOURCEA(entry.ordinal) : entry.name.c_str();
  void *operation = reinterpret_cast<void *>(GetProcAddress(module, name));
  if (operation == nullptr)
    throw std::runtime_error(
        "the imported module has no " +
        (entry.by_ordinal ? "ordinal " + std::to_string(entry.ordinal) : entry.name));
  return operation;
}

// Import slots may lie in a read-only page, so it is opened for the one write and then given back
// its former protection.
void write_slot(const void *const *slot, void *value) {
  auto *word = const_cast<void **>(slot);
  DWORD protection = 0;
  if (!VirtualProtect(word, sizeof(*word), PAGE_READWRITE, &protection))
    throw std::runtime_error("cannot make an import slot writable");
  *word = value;
  VirtualProtect(word, sizeof(*word), protection, &protection);
}

} // namespace

std::wstring beside_test_program(const wchar_t *file_name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A return value equal to the buffer size means the path was cut off, so it is rejected along
  // with outright failure.
  if (length == 0 || length == MAX_PATH)
    throw std::runtime_error("the test program's path is not known");
  std::wstring directory(path, length);
  directory.erase(directory.find_last_of(L"\\/") + 1);
  return directory + file_name;
}

LoadedProgram::LoadedProgram(const std::wstring &path)
    : module_(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {
  if (module_ == nullptr)
    throw std::runtime_error("cannot load " + narrow(path) + ", error " +
                             std::to_string(GetLastError()));
  // A destructor does not run for an object whose constructor threw, so the modules loaded so far
  // are freed here before the error goes on.
  try {
    apply_relocations(module_);
    bind_imports(directory_of(path));
  } catch (...) {
    release();
    throw;
  }
}

LoadedProgram::~LoadedProgram() {
  release();
}

// Runs once per object, either from the failing constructor or from the destructor. The imported
// modules hold one reference per successful load, and each is given back before the program
// itself.
void LoadedProgram::release() {
  for (HMODULE module : imported_modules_)
    FreeLibrary(module);
  imported_modules_.clear();
  FreeLibrary(module_);
}

void LoadedProgram::bind_imports(const std::wstring &directory) {
  for (const ImportedModule &imported : imports_of(*this)) {
    const std::wstring name(imported.name.begin(), imported.name.end());
    // The full path takes the module from the program's own directory, so the directory the
    // program is loaded from decides which runtime it is bound to.
    HMODULE module =
        LoadLibraryExW((directory + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
      throw std::runtime_error("cannot load the imported " + imported.name);
    // Recorded before any slot is bound, so that release still frees the module if one of its
    // operations is not found.
    imported_modules_.push_back(module);
    for (const ImportEntry &entry : imported.entries)
      write_slot(entry.slot, imported_operation(module, entry));
  }
}

const IMAGE_NT_HEADERS32 &LoadedProgram::headers() const {
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base());
  return *reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base() + dos->e_lfanew);
}

bool LoadedProgram::contains(const void *address, std::size_t size) const {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  const auto begin = reinterpret_cast<std::uintptr_t>(base());
  // Written with subtractions so that a huge size cannot wrap round. In an image of 0x5000 bytes,
  // 4 bytes at offset 0x4FFE fail because 0x4FFE exceeds 0x4FFC. An empty range right at the end
  // passes.
  return at >= begin && size <= this->size() && at - begin <= this->size() - size;
}

std::span<const std::uint8_t> LoadedProgram::bytes(const void *address, std::size_t size,
                                                   const char *what) const {
  if (!contains(address, size))
    throw std::out_of_range(std::string(what) + " does not lie inside the program image");
  return {static_cast<const std::uint8_t *>(address), size};
}

// Goes by virtual size, so the headers and the gaps between sections give null: a section at
// 0x1000 with size 0x234 holds 0x1233 but not 0x1234.
const IMAGE_SECTION_HEADER *LoadedProgram::section_of(const void *address) const {
  if (!contains(address, 1))
    return nullptr;
  const auto rva = static_cast<std::uint32_t>(static_cast<const std::uint8_t *>(address) - base());
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(&headers());
  for (unsigned i = 0; i < headers().FileHeader.NumberOfSections; ++i, ++section)
    if (rva >= section->VirtualAddress && rva - section->VirtualAddress < section->Misc.VirtualSize)
      return section;
  return nullptr;
}

const std::uint8_t *LoadedProgram::entry_point() const {
  return at_rva(headers().OptionalHeader.AddressOfEntryPoint);
}

// The whole record is checked here, so later field reads need only compare with its size. `name`
// is kept as a pointer and must outlive the view; string literals do.
RecordView::RecordView(const LoadedProgram &program, const void *address, std::size_t size,
                       const char *name)
    : bytes_(program.bytes(address, size, name)), name_(name) {}

std::span<const std::uint8_t> RecordView::bytes(std::size_t offset, std::size_t size) const {
  // The offset is checked first, which keeps the subtraction from wrapping: 4 bytes at offset 46
  // of a 48-byte record leave room for 2 and throw.
  if (offset > bytes_.size() || size > bytes_.size() - offset)
    throw std::out_of_range(std::string(name_) + ": field at offset " + std::to_string(offset) +
                            " runs past the record's end");
  return bytes_.subspan(offset, size);
}

std::uint16_t RecordView::u16(std::size_t offset) const {
  const auto field = bytes(offset, 2);
  return static_cast<std::uint16_t>(field[0] | field[1] << 8);
}

std::uint32_t RecordView::u32(std::size_t offset) const {
  return read_u32(bytes(offset, 4).data());
}

// The field holds an absolute address, right for this process only after relocation. The result is
// not checked, and a zero field gives null; building a RecordView on it does the checking.
const std::uint8_t *RecordView::reference(std::size_t offset) const {
  return reinterpret_cast<const std::uint8_t *>(static_cast<std::uintptr_t>(u32(offset)));
}

std::string RecordView::name_at(std::size_t offset) const {
  const auto rest = bytes(offset, bytes_.size() - offset);
  const auto *end = static_cast<const std::uint8_t *>(std::memchr(rest.data(), 0, rest.size()));
  if (end == nullptr)
    throw std::out_of_range(std::string(name_) + ": name at offset " + std::to_string(offset) +
                            " has no zero byte inside the record");
  return std::string(rest.data(), end);
}

std::string name_at(const LoadedProgram &program, const void *address) {
  const auto *p = static_cast<const std::uint8_t *>(address);
  if (!program.contains(p, 1))
    throw std::out_of_range("name does not lie inside the program image");
  // Limits the search to the end of the image, so an unterminated name throws instead of running
  // into foreign memory.
  const std::size_t room = program.base() + program.size() - p;
  const auto *end = static_cast<const std::uint8_t *>(std::memchr(p, 0, room));
  if (end == nullptr)
    throw std::out_of_range("name has no zero byte inside the program image");
  return std::string(p, end);
}

std::vector<ImportedModule> imports_of(const LoadedProgram &program) {
  std::vector<ImportedModule> modules;
  const auto &directory = import_directory(program);
  const auto *descriptor =
      reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(program.at_rva(directory.VirtualAddress));
  for (;; ++descriptor) {
    // Checked before the descriptor is read, so a table without its closing entry throws at the
    // image's end. A zero name RVA closes the table.
    program.bytes(descriptor, sizeof(*descriptor), "import descriptor");
    if (descriptor->Name == 0)
      break;
    ImportedModule module{name_at(program, program.at_rva(descriptor->Name)), {}};
    // The lookup table and the address table run in parallel. Names are taken from the lookup
    // table, which binding leaves alone, so this also works after the slots have been overwritten
    // with addresses.
    const auto *lookup =
        reinterpret_cast<const std::uint32_t *>(program.at_rva(descriptor->OriginalFirstThunk));
    const auto *slot =
        reinterpret_cast<const void *const *>(program.at_rva(descriptor->FirstThunk));
    for (;; ++lookup, ++slot) {
      program.bytes(lookup, 4, "import lookup entry");
      if (*lookup == 0)
        break;
      module.entries.push_back(import_entry(program, *lookup, slot));
    }
    modules.push_back(std::move(module));
  }
  return modules;
}

const void *const *indirect_slot(const LoadedProgram &program, const void *code,
                                 std::uint8_t modrm) {
  // Two opcode bytes are followed by the slot's absolute address. The caller's `modrm` decides
  // whether a jump or a call is accepted.
  const auto instruction = program.bytes(code, 6, "indirect jump or call");
  if (instruction[0] != 0xFF || instruction[1] != modrm)
    throw std::runtime_error("no indirect jump or call through a slot");
  return reinterpret_cast<const void *const *>(
      static_cast<std::uintptr_t>(read_u32(instruction.data() + 2)));
}

const std::uint8_t *jump_target(const LoadedProgram &program, const void *code) {
  const auto *p = static_cast<const std::uint8_t *>(code);
  const auto opcode = program.bytes(p, 1, "jump")[0];
  // Displacements are signed and count from the next instruction: EB 05 leads to p + 7, and E9 F8
  // FF FF FF to p + 5 - 8, which is p - 3.
  if (opcode == 0xEB)
    return p + 2 + static_cast<std::int8_t>(program.bytes(p + 1, 1, "jump")[0]);
  if (opcode == 0xE9)
    return p + 5 + static_cast<std::int32_t>(read_u32(program.bytes(p + 1, 4, "jump").data()));
  throw std::runtime_error("no relative jump");
}

const std::uint8_t *project_descriptor_of(const LoadedProgram &program) {
  // A push of a 32-bit constant is 68 followed by four bytes, and the constant is the descriptor's
  // address.
  const auto push = program.bytes(program.entry_point(), 5, "entry stub");
  if (push[0] != 0x68)
    throw std::runtime_error("the entry stub does not begin with a push of an address");
  return reinterpret_cast<const std::uint8_t *>(
      static_cast<std::uintptr_t>(read_u32(push.data() + 1)));
}

// Each view is built, and so checked, before an address is read out of it. The chain is
// descriptor, project information, object table, object entry, object record; the table of forms
// and the registration record hang directly off the descriptor.
ProgramRecords program_records(const LoadedProgram &program) {
  const RecordView descriptor(program, project_descriptor_of(program), kDescriptorSize,
                              "project descriptor");
  const RecordView information(program, descriptor.reference(0x30), kProjectInformationSize,
                               "project information");
  const RecordView object_table(program, information.reference(0x004), kObjectTableSize,
                                "object table");
  const RecordView object_entry(program, object_table.reference(0x30), kObjectEntrySize,
                                "object entry");
  return {
      descriptor,
      RecordView(program, descriptor.reference(0x4C), kTableOfFormsEntrySize, "table of forms"),
      information,
      object_table,
      object_entry,
      RecordView(program, descriptor.reference(0x54), kRegistrationSize, "registration record"),
      RecordView(program, object_entry.reference(0x00), sizeof(formsrt::ObjectRecord),
                 "object record"),
  };
}

std::vector<const std::uint8_t *> procedure_table_of(const LoadedProgram &program,
                                                     const RecordView &object_record) {
  const std::uint16_t count = object_record.u16(offsetof(formsrt::ObjectRecord, procedure_count));
  // The view covers the whole table, so two procedures need 8 bytes inside the image. The entries
  // are returned as stored, without checking where they point.
  const RecordView table(program,
                         object_record.reference(offsetof(formsrt::ObjectRecord, procedure_table)),
                         4u * count, "procedure table");
  std::vector<const std::uint8_t *> entries;
  for (std::size_t i = 0; i < count; ++i)
    entries.push_back(table.reference(4 * i));
  return entries;
}

} // namespace tavimore::testing
