/*
 * Finds the loaded module around an address and reads its mapped PE headers, to give the extent of
 * the image or to tell whether the address is executable. Each query starts at module_holding,
 * whose null result becomes an empty optional, a ProjectError or false, depending on the caller.
 */
#include "formsrt/image_range.h"

#include <windows.h>

namespace formsrt {
namespace {

HMODULE module_holding(const void *address) {
  if (address == nullptr) // would name the program's own module
    return nullptr;
  HMODULE module = nullptr;
  // The reference count stays unchanged, so no FreeLibrary is due, but the handle does not keep
  // the module loaded either.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

const IMAGE_NT_HEADERS32 &image_headers(HMODULE module) {
  // A module handle is the image's base address, and e_lfanew counts from there.
  const auto *base = reinterpret_cast<const std::uint8_t *>(module);
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  return *reinterpret_cast<const IMAGE_NT_HEADERS32 *>(base + dos->e_lfanew);
}

} // namespace

std::optional<ImageRange> ImageRange::containing_module(const void *address) {
  const HMODULE module = module_holding(address);
  if (module == nullptr)
    return std::nullopt;
  return ImageRange(module, image_headers(module).OptionalHeader.SizeOfImage);
}

ImageRange ImageRange::of_module_containing(const void *address) {
  if (const std::optional<ImageRange> image = containing_module(address))
    return *image;
  throw ProjectError("project descriptor", "lies in no loaded module");
}

bool lies_in_module_code(const void *address) {
  const HMODULE module = module_holding(address);
  if (module == nullptr)
    return false;
  // Section addresses in the headers are relative to the image base, so the address is made
  // relative too.
  const std::uintptr_t offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(module);
  const IMAGE_NT_HEADERS32 &headers = image_headers(module);
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(&headers);
  // The first comparison keeps the subtraction from wrapping. A section at 0x1000 with size 0x200
  // holds 0x11FF but not 0x1200; an address in no section, such as one in the headers, yields
  // false.
  for (unsigned i = 0; i < headers.FileHeader.NumberOfSections; ++i, ++section)
    if (offset >= section->VirtualAddress &&
        offset - section->VirtualAddress < section->Misc.VirtualSize)
      return (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
  return false;
}

} // namespace formsrt
