/*
 * Turns version numbers and strings into a tree of blocks, then lays the tree out as bytes in one
 * recursive pass. The builders set each value and its length, but a block's total length depends
 * on its children, so the writer leaves a gap for it and patches it once they are written. Texts
 * are checked for ASCII while the tree is built and keys during layout, so either step can throw.
 */
#include "formats/version_record.h"

#include <cstdio>
#include <limits>
#include <stdexcept>

#include "formats/byte_writer.h"

namespace tavimore::formats {
namespace {

constexpr std::size_t kBlockAlignment = 4;

void put_utf16z(ByteWriter &out, std::string_view ascii) {
  for (const char c : ascii) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and slip
    // past the comparison.
    if (static_cast<unsigned char>(c) >= 0x80)
      throw std::invalid_argument("version record text is not ASCII: " + std::string(ascii));
    out.u16(static_cast<unsigned char>(c));
  }
  out.u16(0);
}

std::uint32_t high_half(const VersionNumber &v) {
  // Widened before the shift, since a 16-bit part promotes to int and 0x8000 << 16 would not fit
  // one. {1, 2, 3, 4} gives 0x00010002 here and 0x00030004 in the low half.
  return static_cast<std::uint32_t>(v[0]) << 16 | v[1];
}
std::uint32_t low_half(const VersionNumber &v) {
  return static_cast<std::uint32_t>(v[2]) << 16 | v[3];
}

VersionBlock binary_block(std::string key, std::vector<std::uint8_t> value) {
  VersionBlock block{std::move(key), BlockType::Binary, std::move(value), 0, {}};
  // Taken from the block, because the parameter has been moved from by now. The fixed part gives
  // 52, thirteen 32-bit fields.
  block.value_length = static_cast<std::uint16_t>(block.value.size());
  return block;
}

// The length counts characters while the value holds two bytes for each: "1.0" gives a length of 4
// and 8 bytes of value.
VersionBlock text_block(std::string key, std::string_view text) {
  ByteWriter value;
  put_utf16z(value, text);
  return {std::move(key),
          BlockType::Text,
          value.take(),
          static_cast<std::uint16_t>(text.size() + 1),
          {}};
}

std::vector<std::uint8_t> fixed_part(const VersionRecordContent &content) {
  ByteWriter out;
  out.u32(kFixedInfoSignature);
  out.u32(kFixedInfoStructureVersion);
  out.u32(high_half(content.file_version));
  out.u32(low_half(content.file_version));
  out.u32(high_half(content.product_version));
  out.u32(low_half(content.product_version));
  out.u32(0); // flags mask
  out.u32(0); // flags
  out.u32(content.os);
  out.u32(content.file_type);
  out.u32(0); // file subtype
  out.u32(0); // date, high half
  out.u32(0); // date, low half
  return out.take();
}

VersionBlock var_file_info(const VersionRecordContent &content) {
  ByteWriter pair;
  pair.u16(content.language);
  pair.u16(content.code_page);
  VersionBlock block = binary_block(kVarFileInfoKey, {});
  block.children.push_back(binary_block(kTranslationKey, pair.take()));
  return block;
}

// A block of the string part that holds only children.
VersionBlock text_parent_block(std::string key) {
  VersionBlock block;
  block.key = std::move(key);
  block.type = BlockType::Text;
  return block;
}

VersionBlock string_file_info(const VersionRecordContent &content) {
  VersionBlock table = text_parent_block(string_block_key(content.language, content.code_page));
  for (const VersionString &s : content.strings)
    table.children.push_back(text_block(std::string(s.key), s.value));
  VersionBlock block = text_parent_block(kStringFileInfoKey);
  block.children.push_back(std::move(table));
  return block;
}

void write_block(ByteWriter &out, const VersionBlock &block) {
  const std::size_t start = out.size();
  out.u16(0); // wLength, patched below
  out.u16(block.value_length);
  out.u16(static_cast<std::uint16_t>(block.type));
  put_utf16z(out, block.key);
  out.align(kBlockAlignment);
  out.append(block.value);
  out.align(kBlockAlignment);
  for (const VersionBlock &child : block.children)
    write_block(out, child);
  // Measured after the children, so it takes in padding and the whole subtree. "Translation" has 6
  // bytes of header, 24 of key, 2 of padding and 4 of value, 36 in all.
  const std::size_t length = out.size() - start;
  if (length > std::numeric_limits<std::uint16_t>::max())
    throw std::length_error("version block \"" + block.key + "\" is longer than 65535 bytes");
  out.patch_u16(start, static_cast<std::uint16_t>(length));
}

} // namespace

std::string string_block_key(std::uint16_t language, std::uint16_t code_page) {
  // Room for eight digits and the terminating zero; a 16-bit number prints as at most four hex
  // digits, so nothing is cut off.
  char key[9];
  std::snprintf(key, sizeof key, "%04X%04X", language, code_page);
  return key;
}

VersionBlock version_record_tree(const VersionRecordContent &content) {
  VersionBlock root = binary_block(kVersionRootKey, fixed_part(content));
  root.children.push_back(var_file_info(content));
  root.children.push_back(string_file_info(content));
  return root;
}

std::vector<std::uint8_t> write_version_block(const VersionBlock &block) {
  ByteWriter out;
  write_block(out, block);
  return out.take();
}

} // namespace tavimore::formats
