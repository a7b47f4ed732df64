// The executable's resource section: the directory (types, then ids within a type,
// then languages within an id, each level in rising order), the data entries, and
// the data end to end in the order given; and the COFF i386 object that hands the
// section to the linker.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavimore::formats {

namespace resource_type {
inline constexpr std::uint16_t kIcon = 3;       // RT_ICON
inline constexpr std::uint16_t kGroupIcon = 14; // RT_GROUP_ICON
inline constexpr std::uint16_t kVersion = 16;   // RT_VERSION
} // namespace resource_type

inline constexpr std::uint16_t kLanguageNeutral = 0;
inline constexpr std::uint16_t kLanguageUsEnglish = 0x0409; // 1033
inline constexpr std::uint16_t kCodePageUtf16 = 1200;       // 0x04B0

struct ResourceKey {
  std::uint16_t type;
  std::uint16_t id;
  std::uint16_t language;
  auto operator<=>(const ResourceKey &) const = default;
};

// Tavimore.exe's resources, and nothing else.
namespace executable_resources {
inline constexpr ResourceKey kVersionRecord{resource_type::kVersion, 1, kLanguageUsEnglish};
inline constexpr ResourceKey kIconGroup{resource_type::kGroupIcon, 1, kLanguageNeutral};
inline constexpr ResourceKey kIcon32TwoColours{resource_type::kIcon, 30001, kLanguageNeutral};
inline constexpr ResourceKey kIcon32SixteenColours{resource_type::kIcon, 30002, kLanguageNeutral};
inline constexpr ResourceKey kIcon16SixteenColours{resource_type::kIcon, 30003, kLanguageNeutral};

// The icon group's entries, in order.
inline constexpr std::array<ResourceKey, 3> kGroupOrder = {kIcon32TwoColours, kIcon32SixteenColours,
                                                           kIcon16SixteenColours};
// The order of the data after the directory.
inline constexpr std::array<ResourceKey, 5> kDataOrder = {
    kVersionRecord, kIconGroup, kIcon16SixteenColours, kIcon32SixteenColours, kIcon32TwoColours};
} // namespace executable_resources

struct Resource {
  ResourceKey key;
  std::vector<std::uint8_t> data;
};

inline constexpr std::size_t kDirectoryHeaderSize = 16;
inline constexpr std::size_t kDirectoryEntrySize = 8;
inline constexpr std::size_t kDataEntrySize = 16;
inline constexpr std::uint32_t kSubdirectoryFlag = 0x80000000;

struct ResourceSection {
  std::vector<std::uint8_t> bytes;
  // Where in `bytes` each data entry's OffsetToData field lies. The field holds the
  // datum's offset in the section; the linker adds the section's address.
  std::vector<std::uint32_t> data_address_fields;
};

// Every data entry gives `code_page`. Throws std::invalid_argument when two
// resources share a key.
ResourceSection write_resource_section(std::span<const Resource> in_data_order,
                                       std::uint32_t code_page);

inline constexpr std::uint16_t kCoffMachineI386 = 0x014C;
inline constexpr std::uint16_t kCoffRelocationDir32Nb = 0x0007; // IMAGE_REL_I386_DIR32NB
inline constexpr std::uint32_t kRsrcSectionFlags = 0x00000040 | 0x40000000; // initialised, read
inline constexpr std::size_t kCoffFileHeaderSize = 20;
inline constexpr std::size_t kCoffSectionHeaderSize = 40;
inline constexpr std::size_t kCoffRelocationSize = 10;
inline constexpr std::size_t kCoffSymbolSize = 18;

// One section ".rsrc" holding `section`, a DIR32NB relocation against the section
// symbol for each data address field, the section symbol with its auxiliary record,
// and an empty string table.
std::vector<std::uint8_t> write_resource_object(const ResourceSection &section);

} // namespace tavimore::formats
