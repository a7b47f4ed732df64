#include "formats/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavimore::formats {

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  if (in.bad())
    throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

} // namespace tavimore::formats
