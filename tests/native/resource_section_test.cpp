/*
 * Checks the writers of version records, icon images, icon groups, resource sections and COFF
 * objects against layouts spelled out as literals, then the object the build generates and the
 * linked executable. Writer tests feed small inputs and read the output back through
 * bounds-checked readers or by direct byte offsets. The last two tests need the build's files to
 * exist; both end in expect_executable_resources, which parses the directory and passes the data
 * to the version, group and image checkers. The tables of expected leaves, data order and images
 * refer to one another by position and have to change together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/icon_images.h"
#include "formats/resource_section.h"
#include "formats/version_record.h"
#include "resources/version_values.h"
#include "tests/native/resource_readers.h"

namespace {

using namespace tavimore::formats;
using namespace tavimore::test;

// A field past the end throws FormatError, so an output that is too short fails the test with an
// offset instead of being read beyond its buffer.
std::uint16_t u16_at(Bytes bytes, std::size_t at) {
  return reader_at(bytes, at, "test field").u16("test field");
}
std::uint32_t u32_at(Bytes bytes, std::size_t at) {
  return reader_at(bytes, at, "test field").u32("test field");
}

// ---- version record writer ---------------------------------------------------

VersionBlock binary(std::string key, std::size_t value_bytes) {
  VersionBlock b;
  b.key = std::move(key);
  // The filler is non-zero so that a value byte cannot pass for padding. `type` keeps its default,
  // which the next test expects to be written as 0, and value_length therefore counts bytes.
  b.value.assign(value_bytes, 0xAA);
  b.value_length = static_cast<std::uint16_t>(value_bytes);
  return b;
}

TEST(VersionRecordWriter, PadsKeyAndValueToFourBytes) {
  struct Case {
    const char *key;
    std::size_t value_bytes;
    std::size_t value_at, length;
  } cases[] = {
      {"A", 3, 12, 16},  // 6 + 4 key bytes, 2 zeros; 3 value bytes, 1 zero
      {"AB", 4, 12, 16}, // 6 + 6 key bytes end on a boundary
      {"ABC", 0, 16, 16},
      {"ABCD", 1, 16, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    const std::vector<std::uint8_t> bytes = write_version_block(binary(c.key, c.value_bytes));
    // The loops below index `bytes` directly, so a wrong size has to stop the test here.
    ASSERT_EQ(bytes.size(), c.length);
    EXPECT_EQ(u16_at(bytes, 0), c.length);
    EXPECT_EQ(u16_at(bytes, 2), c.value_bytes);
    EXPECT_EQ(u16_at(bytes, 4), 0);
    // Six header bytes, then two per character with the terminator. "ABC" ends at 14 and gets two
    // zeros; "ABCD" ends at 6 + 2 * 5 = 16, so its value follows at once, and the one value byte
    // takes the length from 17 up to 20.
    const std::size_t key_end = 6 + 2 * (std::string(c.key).size() + 1);
    for (std::size_t i = key_end; i < c.value_at; ++i)
      EXPECT_EQ(bytes[i], 0) << "key padding at " << i;
    for (std::size_t i = c.value_at; i < c.value_at + c.value_bytes; ++i)
      EXPECT_EQ(bytes[i], 0xAA) << "value at " << i;
    for (std::size_t i = c.value_at + c.value_bytes; i < c.length; ++i)
      EXPECT_EQ(bytes[i], 0) << "value padding at " << i;
  }
}

TEST(VersionRecordWriter, ParentLengthCountsItsChildren) {
  // "P" needs 6 + 4 bytes, padded to 12, and its 2 value bytes end at 14, so the first child
  // starts at 16. "C1" takes 16 bytes itself and "G" another 16, which puts the second child at
  // 48; its 24 bytes end at 72.
  VersionBlock parent = binary("P", 2);
  parent.children = {binary("C1", 1), binary("C22", 5)};
  parent.children[0].children = {binary("G", 3)};
  const std::vector<std::uint8_t> bytes = write_version_block(parent);

  const VersionBlockView root = read_version_block(bytes, 0);
  ASSERT_EQ(root.children.size(), 2u);
  const VersionBlockView &first = root.children[0];
  const VersionBlockView &second = root.children[1];
  EXPECT_EQ(first.at, 16u); // 12 + 2 value bytes, padded
  EXPECT_EQ(first.length, 16u + 16u);
  ASSERT_EQ(first.children.size(), 1u);
  EXPECT_EQ(first.children[0].at, 32u);
  EXPECT_EQ(second.at, 48u);
  EXPECT_EQ(second.length, 24u); // 16 + 5 value bytes, padded
  EXPECT_EQ(root.length, 72u);
  EXPECT_EQ(bytes.size(), 72u);
}

TEST(VersionRecordWriter, RejectsWhatTheRecordCannotHold) {
  // Both UTF-8 bytes of the accented letter lie above 0x7F. Here they stand in a key; the last
  // case puts the same text in a string value.
  VersionBlock accented = binary("Caf\xC3\xA9", 0);
  EXPECT_THROW(write_version_block(accented), std::invalid_argument);

  VersionBlock huge = binary("H", 0);
  // Each child fits a 16-bit length with 12 + 30000 bytes. Only the parent's sum, 12 + 3 * 30012 =
  // 90048, passes 65535.
  huge.children.assign(3, binary("C", 30000));
  EXPECT_THROW(write_version_block(huge), std::length_error);

  VersionRecordContent content;
  content.strings = {{"CompanyName", "Caf\xC3\xA9"}};
  EXPECT_THROW(write_version_record(content), std::invalid_argument);
}

TEST(VersionRecordWriter, StringBlockKeySpellsTheTranslation) {
  struct Case {
    // Four hex digits each, language first: 1200 is 0x04B0. The other cases pin the leading zeros
    // and the upper-case letters.
    std::uint16_t language, code_page;
    const char *key;
  } cases[] = {{0x0409, 1200, "040904B0"},
               {0x0407, 0x04E4, "040704E4"},
               {0, 0, "00000000"},
               {0xFFFF, 0xABCD, "FFFFABCD"}};
  for (const Case &c : cases)
    EXPECT_EQ(string_block_key(c.language, c.code_page), c.key);
}

// ---- icon images -------------------------------------------------------------

TEST(IconArt, ReadsPaletteIndicesAndTransparentPixels) {
  // A missing final newline and a lower-case digit change nothing, so the three texts give the
  // same art. A dot is stored as index 0 with `opaque` false, which is all that tells it from a
  // real 0: pixels 0 and 2 both have index 0.
  for (const char *text : {"0F.\n8.1\n", "0F.\n8.1", "0f.\n8.1\n"}) {
    SCOPED_TRACE(text);
    const IconArt art = read_icon_art(text, 16);
    EXPECT_EQ(art.width, 3);
    EXPECT_EQ(art.height, 2);
    EXPECT_EQ(art.indices, (std::vector<std::uint8_t>{0, 15, 0, 8, 0, 1}));
    EXPECT_EQ(art.opaque, (std::vector<bool>{true, true, false, true, false, true}));
  }
}

TEST(IconArt, RejectsBrokenArtAtTheOffendingCharacter) {
  struct Case {
    const char *text;
    std::size_t palette;
    // A row of the wrong width is reported at its first character, so the short "2" and the long
    // "012" both give 3. In "12" with two colours the 1 is still valid, and the 2 at offset 1 is
    // not.
    std::size_t offset;
    const char *rule;
  } cases[] = {
      {"0G\n", 16, 1, "hex digit"},      {"00\r\n", 16, 2, "hex digit"},
      {"01\n2\n", 16, 3, "as wide"},     {"01\n012\n", 16, 3, "as wide"},
      {"12\n", 2, 1, "beyond the 2"},    {"", 16, 0, "at least one row"},
      {"\n", 16, 0, "at least one row"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_icon_art(c.text, c.palette);
      // ADD_FAILURE records the failure without throwing, so the handler below is skipped. An
      // exception of another type is not caught here and fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const FormatError &e) {
      EXPECT_EQ(e.offset(), c.offset);
      EXPECT_NE(e.rule().find(c.rule), std::string::npos) << e.rule();
    }
  }
}

TEST(IconImage, PacksColourAndMaskRowsBottomUpPaddedTo32Bits) {
  struct Case {
    const char *art;
    std::span<const PaletteColour> palette;
    std::uint16_t bit_count;
    // In the first case three 4-bit pixels fill 12 bits, padded to four bytes, and the lower row
    // 123 comes first as 0x12 0x30. A set mask bit means transparent, with the leftmost pixel in
    // the top bit, so a dot at x = 1 gives 0x40. In the second case nine 1-bit pixels spill into a
    // second byte, giving 0xAA 0x80.
    std::vector<std::uint8_t> pixels_and_mask;
  } cases[] = {
      // Transparent pixels take colour 0; 4-bit pixels fill the high nibble first.
      {"9.F\n123\n",
       kSixteenColourPalette,
       4,
       {0x12, 0x30, 0, 0, 0x90, 0xF0, 0, 0, /* mask */ 0x00, 0, 0, 0, 0x40, 0, 0, 0}},
      {"1.1010101\n", kTwoColourPalette, 1, {0xAA, 0x80, 0, 0, /* mask */ 0x40, 0x00, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.art);
    const IconArt art = read_icon_art(c.art, c.palette.size());
    const IconImage image = write_icon_image(art, c.palette);
    // Each colour takes four bytes, so the pixels start at 48 with two colours and at 104 with
    // sixteen.
    const std::size_t table = 4 * c.palette.size();
    ASSERT_EQ(image.bytes.size(), 40 + table + c.pixels_and_mask.size());
    EXPECT_EQ(image.bits_per_pixel, c.bit_count);
    EXPECT_EQ(image.colours, c.palette.size());

    const Bytes b = image.bytes;
    EXPECT_EQ(u32_at(b, 0), 40u);
    EXPECT_EQ(u32_at(b, 4), static_cast<std::uint32_t>(art.width));
    // The stored height counts the colour rows and the mask rows together, hence twice the art's
    // height. The image size at 20 covers both as well.
    EXPECT_EQ(u32_at(b, 8), static_cast<std::uint32_t>(2 * art.height));
    EXPECT_EQ(u16_at(b, 12), 1);
    EXPECT_EQ(u16_at(b, 14), c.bit_count);
    EXPECT_EQ(u32_at(b, 16), 0u);
    EXPECT_EQ(u32_at(b, 20), c.pixels_and_mask.size());
    for (std::size_t at = 24; at < 40; at += 4)
      EXPECT_EQ(u32_at(b, at), 0u) << "header field at " << at;
    for (std::size_t i = 0; i < c.palette.size(); ++i) {
      const std::size_t at = 40 + 4 * i;
      // Colours are stored blue first and end in a zero byte.
      EXPECT_EQ(b[at], c.palette[i].blue);
      EXPECT_EQ(b[at + 1], c.palette[i].green);
      EXPECT_EQ(b[at + 2], c.palette[i].red);
      EXPECT_EQ(b[at + 3], 0);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 40 + table, b.end()), c.pixels_and_mask);
  }
}

TEST(IconImage, RejectsArtThatNoIconImageHolds) {
  IconArt small = read_icon_art("0\n", 16);
  // The art uses only index 0, which four colours would cover, so it is the palette's size that is
  // refused.
  EXPECT_THROW(write_icon_image(small, std::span(kSixteenColourPalette).first(4)),
               std::invalid_argument);
  IconArt beyond = small;
  // With two colours the last valid index is 1.
  beyond.indices[0] = 2;
  EXPECT_THROW(write_icon_image(beyond, kTwoColourPalette), std::invalid_argument);
  IconArt wide;
  // A group entry has one byte for the width, and 256 does not fit. Both pixel vectors get 256
  // elements, so the width is the only thing wrong with this art.
  wide.width = 256;
  wide.height = 1;
  wide.indices.assign(256, 0);
  wide.opaque.assign(256, true);
  EXPECT_THROW(write_icon_image(wide, kTwoColourPalette), std::invalid_argument);
}

struct ExpectedGroupEntry {
  // Fields stand in stored order. The zero byte after the colour count and the plane count of 1 do
  // not vary between images, so expect_group_entries compares them with literals.
  std::uint8_t width, height, colours;
  std::uint16_t bit_count;
  std::uint32_t bytes;
  std::uint16_t id;
};

// The group's head (reserved 0, icon kind 1, image count) and its 14-byte entries.
void expect_group_entries(const Bytes &group, std::span<const ExpectedGroupEntry> entries) {
  // A longer group passes here, so the exact size is checked elsewhere: the writer test compares
  // it with 6 + 2 * 14, and the executable's group has its 48 bytes checked as a leaf size.
  ASSERT_GE(group.size(), 6 + 14 * entries.size());
  EXPECT_EQ(u16_at(group, 0), 0);
  EXPECT_EQ(u16_at(group, 2), 1);
  EXPECT_EQ(u16_at(group, 4), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].id);
    const std::size_t at = 6 + 14 * i;
    EXPECT_EQ(group[at], entries[i].width);
    EXPECT_EQ(group[at + 1], entries[i].height);
    EXPECT_EQ(group[at + 2], entries[i].colours);
    EXPECT_EQ(group[at + 3], 0);
    EXPECT_EQ(u16_at(group, at + 4), 1);
    EXPECT_EQ(u16_at(group, at + 6), entries[i].bit_count);
    EXPECT_EQ(u32_at(group, at + 8), entries[i].bytes);
    EXPECT_EQ(u16_at(group, at + 12), entries[i].id);
  }
}

TEST(IconGroup, ListsEachImageWithItsSizeAndId) {
  // The members hold pointers, so both images must still be alive when the group is written. Id
  // 300 does not fit in one byte, which shows that both bytes of the field are written.
  const IconImage mono = write_icon_image(read_icon_art("01\n10\n", 2), kTwoColourPalette);
  const IconImage colour = write_icon_image(read_icon_art("F\n", 16), kSixteenColourPalette);
  const IconGroupMember members[] = {{7, &mono}, {300, &colour}};
  const std::vector<std::uint8_t> group = write_icon_group(members);

  ASSERT_EQ(group.size(), 6u + 2 * 14);
  const ExpectedGroupEntry entries[] = {
      {2, 2, 2, 1, static_cast<std::uint32_t>(mono.bytes.size()), 7},
      {1, 1, 16, 4, static_cast<std::uint32_t>(colour.bytes.size()), 300}};
  expect_group_entries(group, entries);
}

// ---- resource section and object writers -------------------------------------

// Given out of key order, with odd sizes and two languages under one id.
std::vector<Resource> shuffled_resources() {
  return {{{16, 1, 1033}, {1, 2, 3, 4}},
          {{3, 7, 0}, {5, 6, 7}},
          {{3, 5, 0}, {8, 9}},
          {{3, 5, 1033}, {10}}};
}

TEST(ResourceSectionWriter, DirectoryRisesAndDataKeepTheGivenOrder) {
  const std::vector<Resource> resources = shuffled_resources();
  const ResourceSection section = write_resource_section(resources, 1200);
  // Before linking, the address fields hold offsets within the section, hence the section address
  // of 0.
  const ResourceDirectory dir = read_resource_directory(section.bytes, 0);

  // Tables: root 32, type 3 32, type 16 24, id 5 32, id 7 24, id 1 24; entries 4 x 16.
  EXPECT_EQ(dir.end, 232u);
  // `given_at` is the position in `resources`. The data are not padded: sizes 4, 3, 2 and 1 in the
  // given order start at 232, 236, 239 and 241 and end at 242, while the leaves follow type, id
  // and language.
  const struct {
    std::uint32_t type, id, language;
    std::size_t given_at;
    std::uint32_t data_at;
  } expected[] = {{3, 5, 0, 2, 232 + 7},
                  {3, 5, 1033, 3, 232 + 9},
                  {3, 7, 0, 1, 232 + 4},
                  {16, 1, 1033, 0, 232}};
  ASSERT_EQ(dir.leaves.size(), std::size(expected));
  for (std::size_t i = 0; i < dir.leaves.size(); ++i) {
    SCOPED_TRACE(i);
    const ResourceLeaf &leaf = dir.leaves[i];
    const Resource &given = resources[expected[i].given_at];
    EXPECT_EQ(leaf.type, expected[i].type);
    EXPECT_EQ(leaf.id, expected[i].id);
    EXPECT_EQ(leaf.language, expected[i].language);
    EXPECT_EQ(leaf.data_at, expected[i].data_at);
    EXPECT_EQ(leaf.size, given.data.size());
    EXPECT_EQ(leaf.code_page, 1200u);
    EXPECT_EQ(leaf.reserved, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(section.bytes.begin() + leaf.data_at,
                                        section.bytes.begin() + leaf.data_at + leaf.size),
              given.data);
    // The address is a data entry's first field, so the place to relocate is the entry's own
    // offset. The index is tested before use because the two counts are only compared after the
    // loop.
    ASSERT_LT(i, section.data_address_fields.size());
    EXPECT_EQ(section.data_address_fields[i], leaf.entry_at);
  }
  EXPECT_EQ(section.data_address_fields.size(), dir.leaves.size());
  EXPECT_EQ(section.bytes.size(), 232u + 10);
}

TEST(ResourceSectionWriter, RejectsTwoResourcesWithOneKey) {
  std::vector<Resource> resources = shuffled_resources();
  // The data differ from those of the earlier {3, 7, 0}, so the key alone makes this a duplicate.
  resources.push_back({{3, 7, 0}, {1}});
  EXPECT_THROW(write_resource_section(resources, 1200), std::invalid_argument);
}

// One section ".rsrc" holding `section`, relocated against its own symbol.
void expect_resource_object(const CoffObject &object, const ResourceSection &section) {
  EXPECT_EQ(object.machine, 0x014C);
  ASSERT_EQ(object.sections.size(), 1u);
  const CoffSection &rsrc = object.sections[0];
  EXPECT_EQ(rsrc.name, ".rsrc");
  // Initialised data, 0x00000040, that may be read, 0x40000000.
  EXPECT_EQ(rsrc.characteristics, 0x40000040u);
  EXPECT_EQ(rsrc.data, section.bytes);
  ASSERT_EQ(rsrc.relocations.size(), section.data_address_fields.size());
  for (std::size_t i = 0; i < rsrc.relocations.size(); ++i) {
    EXPECT_EQ(rsrc.relocations[i].address, section.data_address_fields[i]);
    // Symbol 0 is the section's own symbol with value 0. The linker therefore adds just the
    // section's address, relative to the image base, to the offset already in the field.
    EXPECT_EQ(rsrc.relocations[i].symbol, 0u);
    EXPECT_EQ(rsrc.relocations[i].type, 7); // IMAGE_REL_I386_DIR32NB
  }
  ASSERT_EQ(object.symbols.size(), 1u);
  const CoffSymbol &symbol = object.symbols[0];
  EXPECT_EQ(symbol.name, ".rsrc");
  EXPECT_EQ(symbol.value, 0u);
  // COFF section numbers count from 1, so this is sections[0].
  EXPECT_EQ(symbol.section, 1);
  EXPECT_EQ(symbol.storage_class, 3); // static
  ASSERT_EQ(symbol.auxiliary.size(), 18u);
  // The auxiliary record describes the section: its length in the first four bytes, its relocation
  // count in the next two.
  EXPECT_EQ(u32_at(symbol.auxiliary, 0), section.bytes.size());
  EXPECT_EQ(u16_at(symbol.auxiliary, 4), rsrc.relocations.size());
  // The table is empty but for its size field, as ".rsrc" fits the 8-byte name field.
  EXPECT_EQ(object.string_table_size, 4u);
}

TEST(ResourceObjectWriter, HoldsTheSectionRelocatedAgainstItsSymbol) {
  const ResourceSection section = write_resource_section(shuffled_resources(), 1200);
  expect_resource_object(read_coff_object(write_resource_object(section)), section);
}

// ---- Tavimore.exe's resources --------------------------------------------------

const std::size_t kCompanyLength = tavimore::version_values::kCompanyName.size();
// The "CompanyName" string block: the smallest multiple of 4 not below 32 + 2(n + 1).
const std::uint16_t kCompanyBlockLength =
    static_cast<std::uint16_t>(round_up4(32 + 2 * (kCompanyLength + 1)));
// The other blocks add up to 484: 92 for the root's own part, 68 for VarFileInfo, 36 and 24 for
// the heads of StringFileInfo and its table, and 264 for the five remaining strings.
const std::uint16_t kVersionRecordLength = static_cast<std::uint16_t>(484 + kCompanyBlockLength);

// An image's size is 40 header bytes, four per colour, then the rows: 40 + 8 + 256 = 304, 40 + 64
// + 640 = 744 and 40 + 64 + 192 = 296. The group's 48 are 6 + 3 * 14.
struct ExpectedLeaf {
  std::uint32_t type, id, language, size;
};
// Directory order; data order is version record, group, 30003, 30002, 30001.
const ExpectedLeaf kExpectedLeaves[] = {
    {3, 30001, 0, 304},
    {3, 30002, 0, 744},
    {3, 30003, 0, 296},
    {14, 1, 0, 48},
    {16, 1, 1033, kVersionRecordLength},
};
// Positions in kExpectedLeaves, so a change to the order there has to be repeated here.
const std::array<std::size_t, 5> kDataOrderAsLeaves = {4, 3, 2, 1, 0};

// subspan does not check its range; read_resource_directory has already thrown if the datum passes
// the section's end.
Bytes datum(Bytes section, const ResourceLeaf &leaf) {
  return section.subspan(leaf.data_at, leaf.size);
}

void expect_directory(const ResourceDirectory &dir, std::size_t section_size) {
  ASSERT_EQ(dir.leaves.size(), std::size(kExpectedLeaves));
  for (std::size_t i = 0; i < dir.leaves.size(); ++i) {
    SCOPED_TRACE("leaf " + std::to_string(i));
    EXPECT_EQ(dir.leaves[i].type, kExpectedLeaves[i].type);
    EXPECT_EQ(dir.leaves[i].id, kExpectedLeaves[i].id);
    EXPECT_EQ(dir.leaves[i].language, kExpectedLeaves[i].language);
    EXPECT_EQ(dir.leaves[i].size, kExpectedLeaves[i].size);
    EXPECT_EQ(dir.leaves[i].code_page, 1200u);
    EXPECT_EQ(dir.leaves[i].reserved, 0u);
  }
  // The first datum starts right after the directory, each later one where the one before it ends,
  // and the last ends with the section. Together these rule out gaps, overlaps and trailing bytes.
  std::size_t next = dir.end;
  for (const std::size_t leaf : kDataOrderAsLeaves) {
    EXPECT_EQ(dir.leaves[leaf].data_at, next) << "datum of id " << dir.leaves[leaf].id;
    next = dir.leaves[leaf].data_at + dir.leaves[leaf].size;
  }
  EXPECT_EQ(next, section_size);
}

struct ExpectedBlock {
  int depth;
  std::size_t at;
  const char *key;
  std::uint16_t value_length, type, length;
};

void flatten(const VersionBlockView &b, int depth,
             std::vector<std::pair<int, const VersionBlockView *>> &out) {
  // A parent comes before its children, which is the order of the expected table. The pointers
  // refer into the caller's tree, which has to stay alive and unmoved while `out` is in use.
  out.push_back({depth, &b});
  for (const VersionBlockView &child : b.children)
    flatten(child, depth + 1, out);
}

void expect_version_record(Bytes record) {
  const std::uint16_t n1 = static_cast<std::uint16_t>(kCompanyLength + 1);
  const std::uint16_t c = kCompanyBlockLength;
  // A string block is 6 + 2 * (key length + 1), padded, plus two bytes per value character,
  // padded. For ProductName that is 30, padded to 32, then 18 more to reach 50, padded to 52.
  // FileVersion starts those 52 bytes later, at 272 + c.
  const ExpectedBlock blocks[] = {
      {0, 0, "VS_VERSION_INFO", 52, 0, static_cast<std::uint16_t>(484 + c)},
      {1, 92, "VarFileInfo", 0, 0, 68},
      {2, 124, "Translation", 4, 0, 36},
      {1, 160, "StringFileInfo", 0, 1, static_cast<std::uint16_t>(36 + 24 + 264 + c)},
      {2, 196, "040904B0", 0, 1, static_cast<std::uint16_t>(24 + 264 + c)},
      {3, 220, "CompanyName", n1, 1, c},
      {3, 220u + c, "ProductName", 9, 1, 52},
      {3, 272u + c, "FileVersion", 5, 1, 44},
      {3, 316u + c, "ProductVersion", 5, 1, 48},
      {3, 364u + c, "InternalName", 9, 1, 52},
      {3, 416u + c, "OriginalFilename", 13, 1, 68},
  };
  ASSERT_EQ(record.size(), 484u + c);
  const VersionBlockView root = read_version_block(record, 0);
  std::vector<std::pair<int, const VersionBlockView *>> found;
  flatten(root, 0, found);
  ASSERT_EQ(found.size(), std::size(blocks));
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(blocks[i].key);
    const VersionBlockView &b = *found[i].second;
    EXPECT_EQ(found[i].first, blocks[i].depth);
    EXPECT_EQ(b.at, blocks[i].at);
    EXPECT_EQ(b.key, blocks[i].key);
    EXPECT_EQ(b.value_length, blocks[i].value_length);
    EXPECT_EQ(b.type, blocks[i].type);
    EXPECT_EQ(b.length, blocks[i].length);
  }

  EXPECT_EQ(root.value_at, 40u);
  // The thirteen 32-bit fields fill the root's 52-byte value from 40 to 92. 0x00010000 has 1 in
  // the high half and 0 in the low, which is version 1.0.
  const std::pair<std::size_t, std::uint32_t> fixed[] = {
      {40, 0xFEEF04BD}, {44, 0x00010000}, {48, 0x00010000}, {52, 0}, {56, 0x00010000},
      {60, 0},          {64, 0},          {68, 0},          {72, 4}, {76, 1},
      {80, 0},          {84, 0},          {88, 0}};
  for (const auto &[at, value] : fixed)
    EXPECT_EQ(u32_at(record, at), value) << "fixed part at " << at;
  // The Translation block starts at 124 and its key is padded to 32 bytes, so its value is at 156.
  // Language and code page must agree with the key "040904B0".
  EXPECT_EQ(u16_at(record, 156), 0x0409);
  EXPECT_EQ(u16_at(record, 158), 0x04B0);

  const std::pair<const char *, std::string> strings[] = {
      {"CompanyName", std::string(tavimore::version_values::kCompanyName)},
      {"ProductName", "Tavimore"},
      {"FileVersion", "1.00"},
      {"ProductVersion", "1.00"},
      {"InternalName", "Tavimore"},
      {"OriginalFilename", "Tavimore.exe"}};
  // Child 1 of the root is StringFileInfo, and its child 0 is the table of strings. The
  // comparisons above do not stop on a mismatch, so at() guards against a tree of another shape.
  const std::vector<VersionBlockView> &table = root.children.at(1).children.at(0).children;
  ASSERT_EQ(table.size(), std::size(strings));
  for (std::size_t i = 0; i < table.size(); ++i)
    EXPECT_EQ(read_text_value(record, table[i]), strings[i].second) << strings[i].first;
}

void expect_icon_group(Bytes group, const ResourceDirectory &dir) {
  const ExpectedGroupEntry entries[] = {
      {32, 32, 2, 1, 304, 30001}, {32, 32, 16, 4, 744, 30002}, {16, 16, 16, 4, 296, 30003}};
  expect_group_entries(group, entries);
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    SCOPED_TRACE(entries[i].id);
    const std::size_t at = 6 + 14 * i;
    // Ties each group entry to the icon resource it names: the byte count at offset 8 of the entry
    // must be the size in the directory. That the three ids exist is checked by expect_directory.
    for (const ResourceLeaf &leaf : dir.leaves)
      if (leaf.type == 3 && leaf.id == entries[i].id)
        EXPECT_EQ(leaf.size, u32_at(group, at + 8));
  }
}

struct RgbEntry {
  std::uint8_t red, green, blue;
};
// These colours do not come from the palettes handed to write_icon_image, so a wrong entry there
// shows up in the images of the executable.
const RgbEntry kTwoColours[] = {{0, 0, 0}, {255, 255, 255}};
const RgbEntry kSixteenColours[] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                                    {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

struct ExpectedImage {
  std::uint16_t id;
  int side;
  std::uint16_t bit_count;
  std::uint32_t size_image;
  std::span<const RgbEntry> colours;
};
// `size_image` is colour rows plus mask rows. For 30003, 16 pixels of 4 bits take 8 bytes a row,
// and the 2 mask bytes are padded to 4, so 16 * (8 + 4) = 192. The order matches the first three
// leaves of the directory.
const ExpectedImage kExpectedImages[] = {{30001, 32, 1, 256, kTwoColours},
                                         {30002, 32, 4, 640, kSixteenColours},
                                         {30003, 16, 4, 192, kSixteenColours}};

// Decoded pixels, top-down: the colour index and whether the mask lets the
// background through.
struct DecodedIcon {
  std::vector<unsigned> index;
  std::vector<bool> transparent;
};

DecodedIcon decode_icon(Bytes image, const ExpectedImage &e) {
  // Bits are rounded up to bytes and bytes to multiples of four. The image is indexed without
  // checks from here on, so its size must have been compared with `e` first, as expect_icon_image
  // does.
  const std::size_t colour_row = round_up4((e.side * e.bit_count + 7) / 8);
  const std::size_t mask_row = round_up4((e.side + 7) / 8);
  const std::size_t pixels_at = 40 + 4 * e.colours.size();
  const std::size_t mask_at = pixels_at + colour_row * e.side;
  DecodedIcon icon;
  for (int y = 0; y < e.side; ++y) {
    const std::size_t stored = e.side - 1 - y; // rows are bottom-up
    for (int x = 0; x < e.side; ++x) {
      const std::size_t bit = static_cast<std::size_t>(x) * e.bit_count;
      const std::uint8_t byte = image[pixels_at + stored * colour_row + bit / 8];
      // The leftmost pixel sits in the highest bits. With 4 bits, x = 0 shifts by 4 and x = 1 by
      // 0; with 1 bit, x = 3 shifts by 8 - 1 - 3 = 4. The mask then keeps bit_count bits.
      icon.index.push_back(byte >> (8 - e.bit_count - bit % 8) & ((1u << e.bit_count) - 1));
      const std::uint8_t mask = image[mask_at + stored * mask_row + x / 8];
      icon.transparent.push_back(mask >> (7 - x % 8) & 1);
    }
    // Only the 16-pixel icon has padding here, bytes 2 and 3 of each mask row; at 32 pixels the
    // row is exactly four bytes and the loop does not run.
    for (std::size_t pad = (e.side + 7) / 8; pad < mask_row; ++pad)
      EXPECT_EQ(image[mask_at + stored * mask_row + pad], 0) << "mask row padding";
  }
  return icon;
}

// The picture is one opaque rectangle with transparent pixels all around it.
void expect_picture_inside_transparent_margin(const DecodedIcon &icon, int side) {
  // The bounds start inverted, so the first opaque pixel sets all four, and `right` still at -1
  // means that there was none.
  int left = side, top = side, right = -1, bottom = -1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      if (!icon.transparent[y * side + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "the picture covers no pixel";
  EXPECT_GT(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_LT(right, side - 1);
  EXPECT_LT(bottom, side - 1);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The bounds alone would also fit a picture with holes or ragged edges, so a second pass
      // requires each pixel inside to be opaque and each one outside to be transparent.
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      const std::size_t i = y * side + x;
      EXPECT_EQ(icon.transparent[i], !inside) << "pixel " << x << "," << y;
      // An icon is drawn by masking the background and then combining the colours with exclusive
      // or, so index 0, black, leaves the background unchanged where the mask is set.
      if (icon.transparent[i])
        EXPECT_EQ(icon.index[i], 0u) << "colour under transparent pixel " << x << "," << y;
    }
}

void expect_icon_image(Bytes image, const ExpectedImage &e) {
  SCOPED_TRACE(e.id);
  // decode_icon relies on this size, so a mismatch has to end the check here.
  ASSERT_EQ(image.size(), 40 + 4 * e.colours.size() + e.size_image);
  // The fields at 12 and 14 are missing from this list because they are 16 bits wide; they are
  // compared separately below.
  const std::pair<std::size_t, std::uint32_t> header[] = {{0, 40},
                                                          {4, static_cast<std::uint32_t>(e.side)},
                                                          {8, 2u * e.side},
                                                          {16, 0},
                                                          {20, e.size_image},
                                                          {24, 0},
                                                          {28, 0},
                                                          {32, 0},
                                                          {36, 0}};
  for (const auto &[at, value] : header)
    EXPECT_EQ(u32_at(image, at), value) << "header field at " << at;
  EXPECT_EQ(u16_at(image, 12), 1);
  EXPECT_EQ(u16_at(image, 14), e.bit_count);
  for (std::size_t i = 0; i < e.colours.size(); ++i) {
    const std::size_t at = 40 + 4 * i;
    EXPECT_EQ(image[at], e.colours[i].blue) << "colour " << i;
    EXPECT_EQ(image[at + 1], e.colours[i].green) << "colour " << i;
    EXPECT_EQ(image[at + 2], e.colours[i].red) << "colour " << i;
    EXPECT_EQ(image[at + 3], 0) << "colour " << i;
  }
  expect_picture_inside_transparent_margin(decode_icon(image, e), e.side);
}

void expect_executable_resources(Bytes section, std::uint32_t section_rva) {
  const ResourceDirectory dir = read_resource_directory(section, section_rva);
  expect_directory(dir, section.size());
  // An ASSERT inside expect_directory returns only from that function, so the count is tested
  // again before the leaves are indexed. The positions used below are those of kExpectedLeaves.
  if (dir.leaves.size() != std::size(kExpectedLeaves))
    return;
  expect_version_record(datum(section, dir.leaves[4]));
  expect_icon_group(datum(section, dir.leaves[3]), dir);
  for (std::size_t i = 0; i < std::size(kExpectedImages); ++i)
    expect_icon_image(datum(section, dir.leaves[i]), kExpectedImages[i]);
}

CoffObject generated_object() {
  // CoffObject holds its own copies of names and data, so nothing in the result refers to the
  // file's bytes after the return.
  return read_coff_object(read_file_bytes(TAVIMORE_GENERATED_DIR "/resources.o"));
}

// The section as the linker leaves it at `rva`: each relocated field plus the address.
std::vector<std::uint8_t> linked_at(const CoffSection &section, std::uint32_t rva) {
  std::vector<std::uint8_t> bytes = section.data;
  for (const CoffRelocation &r : section.relocations) {
    // The field already holds the datum's offset: 239 with `rva` 0x5000 becomes 0x50EF, written
    // back lowest byte first as EF 50 00 00.
    const std::uint32_t value = u32_at(bytes, r.address) + rva;
    for (int i = 0; i < 4; ++i)
      bytes.at(r.address + i) = static_cast<std::uint8_t>(value >> 8 * i);
  }
  return bytes;
}

TEST(GeneratedResourceObject, HoldsTheExecutableResourcesWithRelocatedDataAddresses) {
  const CoffObject object = generated_object();
  ASSERT_EQ(object.sections.size(), 1u);
  const CoffSection &rsrc = object.sections[0];
  const ResourceDirectory dir = read_resource_directory(rsrc.data, 0);
  // The section's data are compared with themselves in expect_resource_object, so what counts
  // there is the header, the symbol and one relocation per data entry in directory order. The
  // contents are judged by expect_executable_resources.
  ResourceSection expected{rsrc.data, {}};
  for (const ResourceLeaf &leaf : dir.leaves)
    expected.data_address_fields.push_back(leaf.entry_at);
  expect_resource_object(object, expected);
  expect_executable_resources(rsrc.data, 0);
}

TEST(TavimoreExe, ResourceSectionIsTheGeneratedOneAsLinked) {
  const PeResourceSection linked =
      read_pe_resource_section(read_file_bytes(TAVIMORE_CROSS_BINARY_DIR "/bin/Tavimore.exe"));
  const CoffObject object = generated_object();
  ASSERT_EQ(object.sections.size(), 1u);
  EXPECT_EQ(linked.section_name, ".rsrc");
  // The directory has to begin at the section's first byte, because read_resource_directory takes
  // the root table to be at offset 0.
  EXPECT_EQ(linked.directory_rva, linked.section_rva);
  EXPECT_EQ(linked.directory_size, object.sections[0].data.size());
  // Apart from the relocated address fields the linker may change nothing. The bytes are cut at
  // the section's virtual size, so this also compares the lengths.
  EXPECT_EQ(linked.bytes, linked_at(object.sections[0], linked.section_rva));
  expect_executable_resources(linked.bytes, linked.section_rva);
}

} // namespace
