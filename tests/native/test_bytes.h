// Little-endian fields of test byte vectors, read and set in place, and the
// project's files the tests and benchmarks read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavimore::test {

inline std::uint32_t u32_at(const std::vector<std::uint8_t> &b, std::size_t at) {
  return std::uint32_t{b.at(at)} | std::uint32_t{b.at(at + 1)} << 8 |
         std::uint32_t{b.at(at + 2)} << 16 | std::uint32_t{b.at(at + 3)} << 24;
}
inline void set_u16(std::vector<std::uint8_t> &b, std::size_t at, std::uint16_t v) {
  b.at(at) = static_cast<std::uint8_t>(v);
  b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
inline void set_u32(std::vector<std::uint8_t> &b, std::size_t at, std::uint32_t v) {
  set_u16(b, at, static_cast<std::uint16_t>(v));
  set_u16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

inline std::filesystem::path banner_path() {
  return std::filesystem::path(TAVIMORE_SOURCE_DIR) / "resources" / "banner.bmp";
}
inline std::filesystem::path form1_description_path() {
  return std::filesystem::path(TAVIMORE_GENERATED_DIR) / "form1_description.bin";
}

} // namespace tavimore::test
