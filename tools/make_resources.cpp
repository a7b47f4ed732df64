// Writes the COFF object that carries Tavimore.exe's resource section: the version
// record, the icon group and its three images.
//   make_resources ICON_ART_DIR OUTPUT_OBJECT
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/format_error.h"
#include "formats/icon_images.h"
#include "formats/resource_section.h"
#include "formats/version_record.h"
#include "resources/version_values.h"

namespace {

using namespace tavimore::formats;
namespace values = tavimore::version_values;
namespace exe = executable_resources;

struct IconSource {
  ResourceKey key;
  // Joined to the art directory given on the command line, so it holds a bare file name.
  const char *art_file;
  // A view that does not own its colours, so the palette array must outlive this entry.
  std::span<const PaletteColour> palette;
  int side;
};

// Row order has no effect on the output, because the results go into maps and are read back
// through kGroupOrder and kDataOrder. Each key must be unique, or a later row replaces an earlier
// one.
const IconSource kIconSources[] = {
    {exe::kIcon32TwoColours, "window32_2c.txt", kTwoColourPalette, 32},
    {exe::kIcon32SixteenColours, "window32_16c.txt", kSixteenColourPalette, 32},
    {exe::kIcon16SixteenColours, "window16_16c.txt", kSixteenColourPalette, 16},
};

std::vector<std::uint8_t> version_record() {
  VersionRecordContent content;
  // The numeric versions here and the version texts below are passed separately, and nothing in
  // this function checks that they agree.
  content.file_version = values::kFileVersion;
  content.product_version = values::kProductVersion;
  content.os = kOsWindows32;
  content.file_type = kFileTypeApp;
  content.language = kLanguageUsEnglish;
  content.code_page = kCodePageUtf16;
  content.strings = {
      {"CompanyName", values::kCompanyName},     {"ProductName", values::kProductName},
      {"FileVersion", values::kFileVersionText}, {"ProductVersion", values::kProductVersionText},
      {"InternalName", values::kInternalName},   {"OriginalFilename", values::kOriginalFilename},
  };
  return write_version_record(content);
}

IconImage icon_image(const std::filesystem::path &art_dir, const IconSource &source) {
  const std::filesystem::path path = art_dir / source.art_file;
  const std::vector<std::uint8_t> text = read_file_bytes(path);
  try {
    const IconArt art = read_icon_art(std::string(text.begin(), text.end()), source.palette.size());
    // Both dimensions must equal side: art 32 wide and 16 high for a side of 32 is refused.
    if (art.width != source.side || art.height != source.side)
      throw std::runtime_error(path.string() + ": the image is " + std::to_string(source.side) +
                               " pixels square");
    return write_icon_image(art, source.palette);
  } catch (const FormatError &e) {
    // A FormatError is rethrown with the art file's path in front. The size error above already
    // carries the path and is not a FormatError, so it passes through unchanged.
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

std::vector<Resource> executable_resources_in_data_order(const std::filesystem::path &art_dir) {
  std::map<ResourceKey, std::vector<std::uint8_t>> data;
  std::map<ResourceKey, IconImage> images;
  for (const IconSource &source : kIconSources)
    images[source.key] = icon_image(art_dir, source);

  // Members point into the images map, so the group must be written before the loop below moves
  // the bytes out.
  std::vector<IconGroupMember> members;
  for (const ResourceKey &key : exe::kGroupOrder)
    members.push_back({key.id, &images.at(key)});
  data[exe::kIconGroup] = write_icon_group(members);
  data[exe::kVersionRecord] = version_record();
  for (auto &[key, image] : images)
    data[key] = std::move(image.bytes);

  std::vector<Resource> resources;
  // Data missing from kDataOrder is left out silently, while a listed key with no data makes at()
  // throw.
  for (const ResourceKey &key : exe::kDataOrder)
    resources.push_back({key, std::move(data.at(key))});
  return resources;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_resources ICON_ART_DIR OUTPUT_OBJECT\n");
    return 2;
  }
  try {
    const std::vector<Resource> resources = executable_resources_in_data_order(argv[1]);
    const ResourceSection section = write_resource_section(resources, kCodePageUtf16);
    // The whole object is built before the output is written, so bad art leaves an existing output
    // file untouched.
    write_file_bytes(argv[2], write_resource_object(section));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "make_resources: %s\n", e.what());
    return 1;
  }
  return 0;
}
