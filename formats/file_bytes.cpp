/*
 * Moves whole files between disk and memory in binary mode; a write goes to a sibling file,
 * renamed over the target only if the stream is still good after closing.
 */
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

void write_file_bytes(const std::filesystem::path &path, std::span<const std::uint8_t> bytes) {
  // Appending keeps the extension and the directory: a.bin becomes a.bin.partial beside it, so the
  // rename need not cross file systems.
  std::filesystem::path partial = path;
  partial += ".partial";
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close(); // the last bytes reach the file here: check after
  if (!out)
    throw std::runtime_error("cannot write " + partial.string());
  std::filesystem::rename(partial, path);
}

} // namespace tavimore::formats
