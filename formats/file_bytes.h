// Whole files as bytes, for the build tools and the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavimore::formats {

// The bytes of the file at `path`; std::runtime_error naming the path when it
// cannot be read.
std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path &path);

} // namespace tavimore::formats
