/*
 * Builds a resource section and wraps it in a COFF object file. The directory follows key order
 * while the data keeps the caller's order, so resources are passed around as indices that link the
 * two. All offsets are computed first and the writers then emit the parts in that same sequence;
 * nothing is patched afterwards, so a change to the layout needs the same change in the writing.
 * The object adds a relocation for each data address the section recorded.
 */
#include "formats/resource_section.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "formats/byte_writer.h"

namespace tavimore::formats {
namespace {

// The directory tree: types, their ids, and per id its resources by language, as
// indices into the resources in data order.
struct IdNode {
  std::uint16_t id;
  std::vector<std::size_t> by_language;
};
struct TypeNode {
  std::uint16_t type;
  std::vector<IdNode> ids;
};

// Sorts indices and leaves the resources alone: keys 30, 10, 20 give the order 1, 2, 0. The PE
// format wants the ids in each directory ascending.
std::vector<std::size_t> in_key_order(std::span<const Resource> resources) {
  std::vector<std::size_t> order(resources.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return resources[a].key < resources[b].key; });
  // Sorting has brought equal keys together, so comparing neighbours finds every duplicate. Empty
  // and single-element lists skip the loop.
  for (std::size_t i = 1; i < order.size(); ++i)
    if (resources[order[i - 1]].key == resources[order[i]].key)
      throw std::invalid_argument("two resources share a type, id and language");
  return order;
}

std::vector<TypeNode> directory_tree(std::span<const Resource> resources,
                                     const std::vector<std::size_t> &key_order) {
  std::vector<TypeNode> types;
  for (const std::size_t index : key_order) {
    const ResourceKey &key = resources[index].key;
    // Only the last node is compared, which works because key order keeps a type's resources
    // together; unsorted input would give one type several nodes.
    if (types.empty() || types.back().type != key.type)
      types.push_back({key.type, {}});
    // Taken after the push above, which may move the nodes and would leave an earlier reference
    // dangling.
    std::vector<IdNode> &ids = types.back().ids;
    if (ids.empty() || ids.back().id != key.id)
      ids.push_back({key.id, {}});
    ids.back().by_language.push_back(index);
  }
  return types;
}

std::size_t directory_size(std::size_t entries) {
  return kDirectoryHeaderSize + entries * kDirectoryEntrySize;
}

void put_directory_header(ByteWriter &out, std::size_t id_entries) {
  out.u32(0); // characteristics
  out.u32(0); // time stamp
  out.u16(0); // major version
  out.u16(0); // minor version
  out.u16(0); // named entries
  out.u16(static_cast<std::uint16_t>(id_entries));
}

// The 16-bit id leaves the high bit of its field clear, which marks it as a number and not a name.
// In the target, the high bit marks a subdirectory; without it the offset leads to a data entry.
void put_directory_entry(ByteWriter &out, std::uint16_t id, std::uint32_t target) {
  out.u32(id);
  out.u32(target);
}

// Offsets in the section, fixed before anything is written.
struct Layout {
  std::vector<std::uint32_t> type_directory; // per type
  std::vector<std::uint32_t> id_directory;   // per id, types in order
  std::uint32_t data_entries = 0;
  std::vector<std::uint32_t> data; // per resource, in data order
};

// The order is root, type directories, id directories, data entries, data. With 16-byte headers,
// 8-byte entries and 16-byte data entries, a single resource puts its type directory at 24, its id
// directory at 48, its data entry at 72 and its data at 88.
Layout lay_out(const std::vector<TypeNode> &types, std::span<const Resource> resources) {
  Layout layout;
  std::size_t at = directory_size(types.size());
  for (const TypeNode &t : types) {
    layout.type_directory.push_back(static_cast<std::uint32_t>(at));
    at += directory_size(t.ids.size());
  }
  for (const TypeNode &t : types)
    for (const IdNode &i : t.ids) {
      layout.id_directory.push_back(static_cast<std::uint32_t>(at));
      at += directory_size(i.by_language.size());
    }
  layout.data_entries = static_cast<std::uint32_t>(at);
  at += resources.size() * kDataEntrySize;
  // The data blocks run end to end in the caller's order, just as they are appended later.
  for (const Resource &r : resources) {
    layout.data.push_back(static_cast<std::uint32_t>(at));
    at += r.data.size();
  }
  return layout;
}

void put_directories(ByteWriter &out, const std::vector<TypeNode> &types, const Layout &layout,
                     std::span<const Resource> resources) {
  put_directory_header(out, types.size());
  for (std::size_t t = 0; t < types.size(); ++t)
    put_directory_entry(out, types[t].type, kSubdirectoryFlag | layout.type_directory[t]);

  // Counts on across the types without a reset, because the id directory offsets form one flat
  // list.
  std::size_t id_index = 0;
  for (const TypeNode &t : types) {
    put_directory_header(out, t.ids.size());
    for (const IdNode &i : t.ids)
      put_directory_entry(out, i.id, kSubdirectoryFlag | layout.id_directory[id_index++]);
  }

  // The tree is walked in key order, the order in which the data entries are written, so stepping
  // by one entry size keeps each language paired with its own data entry.
  std::uint32_t data_entry = layout.data_entries;
  for (const TypeNode &t : types)
    for (const IdNode &i : t.ids) {
      put_directory_header(out, i.by_language.size());
      for (const std::size_t index : i.by_language) {
        put_directory_entry(out, resources[index].key.language, data_entry);
        data_entry += kDataEntrySize;
      }
    }
}

// The name fits the 8-byte field with zeros after it, so it needs no string table.
constexpr char kRsrcSectionName[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
constexpr std::uint32_t kSectionSymbolIndex = 0;
constexpr std::uint32_t kSymbolCount = 2; // the section symbol and its auxiliary record
constexpr std::uint16_t kRsrcSectionNumber = 1;
constexpr std::uint8_t kStorageClassStatic = 3;
constexpr std::uint32_t kEmptyStringTableSize = 4; // the size field alone

void put_section_name(ByteWriter &out) {
  for (const char c : kRsrcSectionName)
    out.u8(static_cast<std::uint8_t>(c));
}

void put_coff_file_header(ByteWriter &out, std::uint32_t symbols_at) {
  out.u16(kCoffMachineI386);
  out.u16(1); // sections
  out.u32(0); // time stamp
  out.u32(symbols_at);
  out.u32(kSymbolCount);
  out.u16(0); // optional header size
  out.u16(0); // characteristics
}

void put_rsrc_section_header(ByteWriter &out, std::uint32_t raw_size, std::uint32_t raw_data_at,
                             std::uint32_t relocations_at, std::uint16_t relocations) {
  put_section_name(out);
  out.u32(0); // virtual size
  out.u32(0); // virtual address
  out.u32(raw_size);
  out.u32(raw_data_at);
  out.u32(relocations_at);
  out.u32(0); // line numbers
  out.u16(relocations);
  out.u16(0); // line number count
  out.u32(kRsrcSectionFlags);
}

// The symbol ".rsrc" for section 1 and its auxiliary section definition.
void put_section_symbol(ByteWriter &out, std::uint32_t raw_size, std::uint16_t relocations) {
  put_section_name(out);
  out.u32(0); // value: the section's start
  out.u16(kRsrcSectionNumber);
  out.u16(0); // type
  out.u8(kStorageClassStatic);
  out.u8(1); // auxiliary records
  out.u32(raw_size);
  out.u16(relocations);
  out.u16(0); // line numbers
  out.u32(0); // checksum
  out.u16(0); // number of the associated section
  out.u8(0);  // selection
  // Fills the auxiliary record to 18 bytes, the size of the symbol record before it.
  out.zeros(3);
}

} // namespace

ResourceSection write_resource_section(std::span<const Resource> in_data_order,
                                       std::uint32_t code_page) {
  const std::vector<std::size_t> key_order = in_key_order(in_data_order);
  const std::vector<TypeNode> types = directory_tree(in_data_order, key_order);
  const Layout layout = lay_out(types, in_data_order);

  ByteWriter out;
  put_directories(out, types, layout, in_data_order);
  ResourceSection section;
  for (const std::size_t index : key_order) {
    // The position is noted before the address is written, so it names that field. Fields are
    // recorded in key order.
    section.data_address_fields.push_back(static_cast<std::uint32_t>(out.size()));
    // An offset from the section's start for now; the linker turns it into an image address
    // through the relocation.
    out.u32(layout.data[index]);
    out.u32(static_cast<std::uint32_t>(in_data_order[index].data.size()));
    out.u32(code_page);
    out.u32(0); // reserved
  }
  for (const Resource &r : in_data_order)
    out.append(r.data);
  section.bytes = out.take();
  return section;
}

std::vector<std::uint8_t> write_resource_object(const ResourceSection &section) {
  const auto raw_size = static_cast<std::uint32_t>(section.bytes.size());
  const auto relocations = static_cast<std::uint16_t>(section.data_address_fields.size());
  // The parts follow one another without gaps. With headers of 20 and 40 bytes the section starts
  // at 60; 100 bytes of it and two 10-byte relocations put the relocations at 160 and the symbols
  // at 180.
  const auto raw_data_at = static_cast<std::uint32_t>(kCoffFileHeaderSize + kCoffSectionHeaderSize);
  const std::uint32_t relocations_at = raw_data_at + raw_size;
  const auto symbols_at =
      static_cast<std::uint32_t>(relocations_at + relocations * kCoffRelocationSize);

  ByteWriter out;
  put_coff_file_header(out, symbols_at);
  put_rsrc_section_header(out, raw_size, raw_data_at, relocations_at, relocations);
  out.append(section.bytes);
  // Each relocation has the linker add the section's image-relative address to the stored offset:
  // 88 in a section placed at 0x3000 becomes 0x3058. Symbol 0 is the section symbol written below.
  for (const std::uint32_t field : section.data_address_fields) {
    out.u32(field);
    out.u32(kSectionSymbolIndex);
    out.u16(kCoffRelocationDir32Nb);
  }
  put_section_symbol(out, raw_size, relocations);
  // No header field points to the string table; it is found right after the symbols, so it has to
  // come last here. Its size counts its own 4 bytes.
  out.u32(kEmptyStringTableSize);
  return out.take();
}

} // namespace tavimore::formats
