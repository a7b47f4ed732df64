/*
 * Checks that write_file_bytes, working through out.bin.partial beside the target, replaces a
 * file's bytes on success and leaves the old ones on failure, which the tests force by occupying
 * the partial name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/file_bytes.h"

using namespace tavimore::formats;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A directory of its own for one test, removed with everything in it.
class ScratchDirectory {
public:
  ScratchDirectory() {
    std::string name = (fs::temp_directory_path() / "tavimore-file-bytes-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so it needs the string's own buffer.
    if (mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("cannot make a directory from " + name);
    path_ = name;
  }
  ~ScratchDirectory() { fs::remove_all(path_); }
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

} // namespace

TEST(WriteFileBytes, ReplacesTheFileWithTheBytes) {
  const ScratchDirectory dir;
  const fs::path target = dir.path() / "out.bin";
  const Bytes first = {0x00, 0xFF, 0x0A, 0x0D, 0x1A};
  const Bytes second = {0x42};
  // The second content is shorter, 1 byte after 5, so a leftover tail would show. The first holds
  // line-end and control bytes that a text-mode stream could change.
  for (const Bytes &bytes : {first, second}) {
    write_file_bytes(target, bytes);
    EXPECT_EQ(read_file_bytes(target), bytes);
    EXPECT_FALSE(fs::exists(dir.path() / "out.bin.partial"));
  }
}

TEST(WriteFileBytes, FailsWithoutTouchingTheFile) {
  const Bytes old_bytes = {1, 2, 3};
  const struct {
    const char *what;
    std::function<void(const fs::path &partial)> prepare;
  } cases[] = {
      {"the partial file cannot be made",
       [](const fs::path &partial) { fs::create_directory(partial); }},
      // The bytes fit the stream's buffer, so the device refuses them only when
      // the stream is closed.
      {"the final flush fails",
       [](const fs::path &partial) { fs::create_symlink("/dev/full", partial); }},
  };
  for (const auto &c : cases) {
    const ScratchDirectory dir;
    const fs::path target = dir.path() / "out.bin";
    write_file_bytes(target, old_bytes);
    // The obstacle comes after the first write, which needs the partial name free itself. A
    // directory for each case keeps obstacles apart.
    c.prepare(dir.path() / "out.bin.partial");
    ASSERT_THROW(write_file_bytes(target, Bytes{9, 9}), std::runtime_error) << c.what;
    EXPECT_EQ(read_file_bytes(target), old_bytes) << c.what;
  }
}
