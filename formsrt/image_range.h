// The address range of a loaded program image. Every reference the runtime follows
// is checked against it before a byte behind it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formsrt/project_error.h"

namespace formsrt {

class ImageRange {
public:
  ImageRange(const void *begin, std::size_t size)
      : begin_(reinterpret_cast<std::uintptr_t>(begin)), size_(size) {}

  // The image of the loaded module that holds `address`, from its PE headers;
  // nothing when no module holds it.
  static std::optional<ImageRange> containing_module(const void *address);
  // The same for the project descriptor (in the program's .exe), or ProjectError.
  static ImageRange of_module_containing(const void *address);

  bool contains(const void *p, std::size_t n) const {
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return a >= begin_ && n <= size_ && a - begin_ <= size_ - n;
  }

  // The record of type T at `p`, or ProjectError naming `what` when it does not lie
  // wholly inside the image.
  template <typename T> const T &record(const void *p, const char *what) const {
    require(p, sizeof(T), what);
    return *static_cast<const T *>(p);
  }
  void require(const void *p, std::size_t n, const char *what) const {
    if (!contains(p, n))
      throw ProjectError(what, "lies outside the program image");
  }

  const void *begin() const { return reinterpret_cast<const void *>(begin_); }
  std::size_t size() const { return size_; }

private:
  std::uintptr_t begin_;
  std::size_t size_;
};

// Whether `address` lies in an executable section of the loaded module that holds it.
bool lies_in_module_code(const void *address);

} // namespace formsrt
