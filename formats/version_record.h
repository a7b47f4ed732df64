// The executable's version record: a tree of blocks, each a header of wLength,
// wValueLength and wType, a zero-terminated UTF-16 key, zero bytes to a 32-bit
// boundary, its value, zero bytes to a 32-bit boundary, then its child blocks.
// The root's value is the fixed part; its children are "VarFileInfo" with the
// translation list and "StringFileInfo" with one string block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavimore::formats {

inline constexpr char kVersionRootKey[] = "VS_VERSION_INFO";
inline constexpr char kVarFileInfoKey[] = "VarFileInfo";
inline constexpr char kTranslationKey[] = "Translation";
inline constexpr char kStringFileInfoKey[] = "StringFileInfo";

inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
inline constexpr std::uint32_t kFixedInfoStructureVersion = 0x00010000;
inline constexpr std::uint32_t kOsWindows32 = 4; // VOS__WINDOWS32
inline constexpr std::uint32_t kFileTypeApp = 1; // VFT_APP

enum class BlockType : std::uint16_t { Binary = 0, Text = 1 };

// Four parts, most significant first: 1.0.0.0 is {1, 0, 0, 0}.
using VersionNumber = std::array<std::uint16_t, 4>;

struct VersionString {
  std::string_view key;
  std::string_view value;
};

// What the record states. Keys and texts are ASCII.
struct VersionRecordContent {
  VersionNumber file_version{};
  VersionNumber product_version{};
  std::uint32_t os = 0;
  std::uint32_t file_type = 0;
  std::uint16_t language = 0; // of the one translation and the one string block
  std::uint16_t code_page = 0;
  std::vector<VersionString> strings; // in stored order
};

// One block before layout. `value_length` is in bytes, except for a text value,
// where it counts 16-bit characters with the terminating zero.
struct VersionBlock {
  std::string key;
  BlockType type = BlockType::Binary;
  std::vector<std::uint8_t> value;
  std::uint16_t value_length = 0;
  std::vector<VersionBlock> children;
};

// The key of the string block for a translation: language and code page as eight
// upper-case hex digits, "040904B0" for 0x0409 with 1200.
std::string string_block_key(std::uint16_t language, std::uint16_t code_page);

// The block tree of a record; `write_version_block` lays it out.
VersionBlock version_record_tree(const VersionRecordContent &content);

// Throws std::invalid_argument on a key or text that is not ASCII and
// std::length_error on a block longer than a 16-bit length holds.
std::vector<std::uint8_t> write_version_block(const VersionBlock &block);

inline std::vector<std::uint8_t> write_version_record(const VersionRecordContent &content) {
  return write_version_block(version_record_tree(content));
}

} // namespace tavimore::formats
