// Typed access to the properties a window description record stores.
#pragma once

#include <cstdint>
#include <variant>

#include "formats/window_description.h"

namespace formsrt {

// The value `record` stores under `id` as a T, or nullptr where it stores none.
template <typename T>
const T *stored_value(const tavimore::formats::Record &record, std::uint8_t id) {
  const tavimore::formats::Property *property = record.find(id);
  return property != nullptr ? std::get_if<T>(&property->value) : nullptr;
}

} // namespace formsrt
