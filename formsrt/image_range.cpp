#include "formsrt/image_range.h"

#include <windows.h>

namespace formsrt {

ImageRange ImageRange::of_module_containing(const void *address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    throw ProjectError("project descriptor", "lies in no loaded module");
  const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(module);
  const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS32 *>(
      reinterpret_cast<const std::uint8_t *>(module) + dos->e_lfanew);
  return ImageRange(module, nt->OptionalHeader.SizeOfImage);
}

} // namespace formsrt
