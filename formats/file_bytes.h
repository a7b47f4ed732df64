// Whole files as bytes, for the build tools and the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace tavimore::formats {

// The bytes of the file at `path`; std::runtime_error naming the path when it
// cannot be read.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path &path);

// Writes `bytes` to `<path>.partial`, then renames that over `path`, so `path`
// is whole or as it was; std::runtime_error naming the file when it cannot be
// written.
void write_file_bytes(const std::filesystem::path &path, std::span<const std::uint8_t> bytes);

} // namespace tavimore::formats
