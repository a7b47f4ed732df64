// Bounds-checked readers the resource tests look through: the COFF object the build
// writes, the resource section of a linked PE32 image, the resource directory and
// the blocks of a version record. Each throws FormatError with the offset and rule.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "formats/format_error.h"

namespace tavimore::test {

using formats::ByteReader;
using formats::FormatError;
using Bytes = std::span<const std::uint8_t>;

// A reader over bytes[offset..], its errors naming offsets of `bytes`.
inline ByteReader reader_at(Bytes bytes, std::size_t offset, const char *what) {
  // An offset equal to the size is accepted and leaves an empty reader: with 100 bytes, 100 passes
  // and 101 throws. The test has to precede subspan, whose behaviour is undefined past the size.
  if (offset > bytes.size())
    throw FormatError(offset, std::string(what) + " lies beyond the end (" +
                                  std::to_string(bytes.size()) + " bytes)");
  // The base offset makes offset() a position in the whole of `bytes`. The functions below rely on
  // that when they step back with offset() - 4 or pad with round_up4(offset()).
  return ByteReader(bytes.subspan(offset), offset);
}

// Eight bytes are taken whatever the name's length, so the reader ends up at the next field. The
// name stops at the first zero, or fills all eight places with no terminator. A name kept in the
// string table is not looked up there.
inline std::string read_name8(ByteReader &in, const char *what) {
  const Bytes raw = in.take(8, what);
  std::string name;
  for (const std::uint8_t c : raw) {
    if (c == 0)
      break;
    name.push_back(static_cast<char>(c));
  }
  return name;
}

// ---- COFF object -------------------------------------------------------------

struct CoffRelocation {
  std::uint32_t address;
  std::uint32_t symbol;
  std::uint16_t type;
};

// Auxiliary records are folded into the symbol they follow, so a position in CoffObject::symbols
// matches a record index such as CoffRelocation::symbol only as long as no earlier symbol has
// auxiliary records.
struct CoffSymbol {
  std::string name;
  std::uint32_t value;
  std::int16_t section;
  std::uint8_t storage_class;
  std::vector<std::uint8_t> auxiliary; // the records after it, 18 bytes each
};

struct CoffSection {
  std::string name;
  std::uint32_t characteristics;
  std::vector<std::uint8_t> data;
  std::vector<CoffRelocation> relocations;
};

struct CoffObject {
  std::uint16_t machine;
  std::vector<CoffSection> sections;
  std::vector<CoffSymbol> symbols;
  std::uint32_t string_table_size;
};

// Each call moves `header` over one 40-byte section header, so repeated calls walk the section
// table. Contents and relocations come through separate readers placed at the file offsets the
// header gives, which leaves the walk undisturbed.
inline CoffSection read_coff_section(Bytes file, ByteReader &header) {
  CoffSection s;
  s.name = read_name8(header, "section name");
  header.skip(8, "virtual size and address");
  const std::uint32_t raw_size = header.u32("raw data size");
  const std::uint32_t raw_at = header.u32("raw data offset");
  const std::uint32_t relocations_at = header.u32("relocations offset");
  header.skip(4, "line numbers offset");
  const std::uint16_t relocations = header.u16("relocation count");
  header.skip(2, "line number count");
  s.characteristics = header.u32("section characteristics");

  const Bytes raw = reader_at(file, raw_at, "raw data").take(raw_size, "raw data");
  s.data.assign(raw.begin(), raw.end());
  ByteReader r = reader_at(file, relocations_at, "relocations");
  for (std::uint16_t i = 0; i < relocations; ++i) {
    const std::uint32_t address = r.u32("relocation address");
    const std::uint32_t symbol = r.u32("relocation symbol");
    s.relocations.push_back({address, symbol, r.u16("relocation type")});
  }
  return s;
}

inline std::vector<CoffSymbol> read_coff_symbols(ByteReader &in, std::uint32_t records) {
  std::vector<CoffSymbol> symbols;
  // `i` counts 18-byte table records, not symbols: a symbol with one auxiliary record moves it by
  // 2. With 3 records in all, the symbol at 1 may have one auxiliary record but not two, since 1 +
  // 1 + 2 passes 3.
  for (std::uint32_t i = 0; i < records;) {
    CoffSymbol s;
    s.name = read_name8(in, "symbol name");
    s.value = in.u32("symbol value");
    s.section = in.i16("symbol section");
    in.skip(2, "symbol type");
    s.storage_class = in.u8("symbol storage class");
    const std::uint8_t aux = in.u8("auxiliary record count");
    if (i + 1 + aux > records)
      in.fail(in.offset(), "auxiliary records pass the symbol table's end");
    const Bytes a = in.take(aux * std::size_t{18}, "auxiliary records");
    s.auxiliary.assign(a.begin(), a.end());
    symbols.push_back(std::move(s));
    i += 1 + aux;
  }
  return symbols;
}

inline CoffObject read_coff_object(Bytes file) {
  ByteReader in(file);
  CoffObject object;
  object.machine = in.u16("machine");
  const std::uint16_t sections = in.u16("section count");
  in.skip(4, "time stamp");
  const std::uint32_t symbols_at = in.u32("symbol table offset");
  const std::uint32_t symbol_records = in.u32("symbol count");
  // The zero size is also what lets the section headers be read straight on from `in`, right after
  // this 20-byte header.
  if (in.u16("optional header size") != 0)
    in.fail(in.offset() - 2, "an object file has no optional header");
  in.skip(2, "characteristics");
  for (std::uint16_t i = 0; i < sections; ++i)
    object.sections.push_back(read_coff_section(file, in));

  ByteReader symbols = reader_at(file, symbols_at, "symbol table");
  object.symbols = read_coff_symbols(symbols, symbol_records);
  // No header field locates the string table; it starts where the symbol records end, so the same
  // reader has to carry on here. The size counts its own four bytes, so an empty table says 4, and
  // a smaller value would make the subtraction below wrap.
  object.string_table_size = symbols.u32("string table size");
  if (object.string_table_size < 4)
    symbols.fail(symbols.offset() - 4, "the string table counts its own size field");
  symbols.skip(object.string_table_size - 4, "string table");
  if (!symbols.at_end())
    symbols.fail(symbols.offset(), "nothing follows the string table");
  return object;
}

// ---- PE32 image --------------------------------------------------------------

struct PeResourceSection {
  std::uint32_t directory_rva; // the resource data directory entry
  std::uint32_t directory_size;
  std::string section_name; // of the section that holds it
  std::uint32_t section_rva;
  std::vector<std::uint8_t> bytes; // the section's contents up to its virtual size
};

inline constexpr std::size_t kResourceDataDirectory = 2;

inline PeResourceSection read_pe_resource_section(Bytes image) {
  ByteReader dos(image);
  if (dos.u16("DOS signature") != 0x5A4D)
    dos.fail(0, "an image begins with \"MZ\"");
  const std::uint32_t pe_at = reader_at(image, 0x3C, "PE header offset").u32("PE header offset");
  ByteReader pe = reader_at(image, pe_at, "PE header");
  if (pe.u32("PE signature") != 0x00004550)
    pe.fail(pe_at, "the PE header begins with \"PE\\0\\0\"");
  pe.skip(2, "machine");
  const std::uint16_t sections = pe.u16("section count");
  pe.skip(12, "time stamp and symbols");
  const std::uint16_t optional_size = pe.u16("optional header size");
  pe.skip(2, "characteristics");

  const std::size_t optional_at = pe.offset();
  ByteReader opt = reader_at(image, optional_at, "optional header");
  if (opt.u16("optional header magic") != 0x10B)
    opt.fail(optional_at, "a PE32 image's optional header magic is 0x10B");
  // The magic's 2 bytes and these 90 lead to the directory count at 92. The directories start at
  // 96 with 8 bytes each, so the resource entry, index 2, stands at 112 and needs a count of at
  // least 3.
  opt.skip(90, "optional header fields");
  const std::uint32_t directories = opt.u32("data directory count");
  if (directories <= kResourceDataDirectory)
    opt.fail(opt.offset() - 4, "the image lists the resource data directory");
  opt.skip(8 * kResourceDataDirectory, "data directories before the resources'");
  PeResourceSection result{};
  result.directory_rva = opt.u32("resource directory address");
  result.directory_size = opt.u32("resource directory size");

  // The table's place follows from the header's stated size, not from where `opt` stopped, since
  // further directories may lie between.
  ByteReader table = reader_at(image, optional_at + optional_size, "section table");
  for (std::uint16_t i = 0; i < sections; ++i) {
    const std::size_t header_at = table.offset();
    const std::string name = read_name8(table, "section name");
    const std::uint32_t virtual_size = table.u32("section virtual size");
    const std::uint32_t rva = table.u32("section address");
    const std::uint32_t raw_size = table.u32("section raw size");
    const std::uint32_t raw_at = table.u32("section raw offset");
    table.skip(16, "section relocations, line numbers and characteristics");
    // The section is found by address, not by name: one at 0x5000 with virtual size 0x300 holds
    // 0x5000 to 0x52FF.
    if (result.directory_rva < rva || result.directory_rva >= rva + virtual_size)
      continue;
    // Taking the virtual size drops the file-alignment padding that the raw size may include. If
    // the virtual size were the larger, its tail would exist only as zeros in memory, and the read
    // would run on into other file contents.
    if (virtual_size > raw_size)
      table.fail(header_at, "the resource section's contents are all in the file");
    const Bytes raw = reader_at(image, raw_at, "section data").take(virtual_size, "section data");
    result.section_name = name;
    result.section_rva = rva;
    result.bytes.assign(raw.begin(), raw.end());
    return result;
  }
  throw FormatError(optional_at, "a section holds the resource directory");
}

// ---- resource directory ------------------------------------------------------

struct ResourceLeaf {
  std::uint32_t type, id, language;
  std::uint32_t entry_at; // offset of its data entry
  std::uint32_t data_at;  // OffsetToData less the section's address
  std::uint32_t size;
  std::uint32_t code_page;
  std::uint32_t reserved;
};

struct ResourceDirectory {
  std::vector<ResourceLeaf> leaves; // in directory order
  std::size_t end = 0;              // first byte after every table and data entry
};

inline constexpr std::uint32_t kSubdirectory = 0x80000000;

struct DirectoryEntry {
  std::size_t at;
  std::uint32_t id;
  std::uint32_t target;
};

// Reads one table of 16 bytes plus 8 per entry. dir.end only ever grows here, so it does not
// depend on the order in which tables are visited.
inline std::vector<DirectoryEntry> read_directory_table(Bytes section, std::uint32_t at,
                                                        ResourceDirectory &dir) {
  ByteReader in = reader_at(section, at, "directory table");
  in.skip(12, "directory characteristics, time stamp and version");
  const std::uint16_t named = in.u16("named entry count");
  const std::uint16_t ids = in.u16("id entry count");
  if (named != 0)
    in.fail(at + 12, "every entry is named by id");
  std::vector<DirectoryEntry> entries;
  for (std::uint16_t i = 0; i < ids; ++i) {
    const std::size_t entry_at = in.offset();
    const std::uint32_t id = in.u32("entry id");
    if (id & kSubdirectory)
      in.fail(entry_at, "an id entry's name has the top bit clear");
    entries.push_back({entry_at, id, in.u32("entry target")});
  }
  dir.end = std::max(dir.end, in.offset());
  return entries;
}

// A target of 0x80000020 gives offset 0x20 when a table is expected and throws when a data entry
// is. The offset counts from the section's start, not from the table that holds the entry.
inline std::uint32_t subdirectory(const DirectoryEntry &e, bool expected) {
  if (((e.target & kSubdirectory) != 0) != expected)
    throw FormatError(e.at, expected ? "a type or id entry leads to a table"
                                     : "a language entry leads to a data entry");
  return e.target & ~kSubdirectory;
}

// The depth is fixed at type, id and language, so tables that point back at one another cannot
// make the walk endless.
inline ResourceDirectory read_resource_directory(Bytes section, std::uint32_t section_rva) {
  ResourceDirectory dir;
  for (const DirectoryEntry &t : read_directory_table(section, 0, dir))
    for (const DirectoryEntry &i : read_directory_table(section, subdirectory(t, true), dir))
      for (const DirectoryEntry &l : read_directory_table(section, subdirectory(i, true), dir)) {
        const std::uint32_t entry_at = subdirectory(l, false);
        ByteReader in = reader_at(section, entry_at, "data entry");
        ResourceLeaf leaf{t.id, i.id, l.id, entry_at, 0, 0, 0, 0};
        const std::uint32_t address = in.u32("data address");
        // Without this test a lower address would wrap in the unsigned subtraction. For a section
        // not yet linked the caller passes 0, as the address fields then hold plain section
        // offsets.
        if (address < section_rva)
          in.fail(entry_at, "a datum's address lies in the resource section");
        leaf.data_at = address - section_rva;
        leaf.size = in.u32("data size");
        leaf.code_page = in.u32("data code page");
        leaf.reserved = in.u32("data entry reserved field");
        // Nothing is kept from this read; it establishes that the datum fits in the section, which
        // later subspan calls on data_at and size depend on.
        reader_at(section, leaf.data_at, "resource data").skip(leaf.size, "resource data");
        dir.end = std::max(dir.end, in.offset());
        dir.leaves.push_back(leaf);
      }
  return dir;
}

// ---- version record ----------------------------------------------------------

struct VersionBlockView {
  std::size_t at;
  std::uint16_t length, value_length, type;
  std::string key; // ASCII
  std::size_t value_at;
  std::vector<VersionBlockView> children;
};

inline std::size_t round_up4(std::size_t n) {
  return (n + 3) / 4 * 4;
}

inline std::string read_utf16z_ascii(ByteReader &in, const char *what) {
  std::string text;
  for (;;) {
    const std::size_t at = in.offset();
    const std::uint16_t c = in.u16(what);
    if (c == 0)
      return text;
    if (c >= 0x80)
      in.fail(at, std::string(what) + " is ASCII");
    text.push_back(static_cast<char>(c));
  }
}

// The block at `at` and its children; the value's size follows from the type: a
// text value holds value_length 16-bit characters, a binary one value_length bytes.
inline VersionBlockView read_version_block(Bytes record, std::size_t at) {
  ByteReader in = reader_at(record, at, "version block");
  VersionBlockView b{at, in.u16("wLength"), in.u16("wValueLength"), in.u16("wType"), {}, 0, {}};
  if (b.length < 6 || at + b.length > record.size())
    in.fail(at, "a block's wLength keeps it within its parent");
  b.key = read_utf16z_ascii(in, "block key");
  b.value_at = round_up4(in.offset());
  const std::size_t value_bytes = b.type == 1 ? b.value_length * std::size_t{2} : b.value_length;
  std::size_t child = round_up4(b.value_at + value_bytes);
  const std::size_t end = at + b.length;
  if (child > round_up4(end))
    in.fail(at, "a block's wLength covers its key and value");
  while (child < end) {
    // first(end) bounds the child by this block but keeps the view's start, so the child's offsets
    // and padding still count from the start of the record. A child's length is at least 6, so the
    // loop advances.
    b.children.push_back(read_version_block(record.first(end), child));
    child += b.children.back().length;
  }
  // Once a child has been read, `child` cannot pass `end`, so this catches a childless block whose
  // wLength omits the final padding: a value ending at 15 puts `child` at 16, which the looser
  // test above lets through for an `end` of 15.
  if (child != end)
    in.fail(at, "a block ends where its padded value and its children end");
  return b;
}

// value_at counts from the start of the record, so `record` must be the span the block was read
// from. Reading stops at the terminator; value_length is not consulted.
inline std::string read_text_value(Bytes record, const VersionBlockView &b) {
  ByteReader in = reader_at(record, b.value_at, "text value");
  return read_utf16z_ascii(in, "text value");
}

} // namespace tavimore::test
