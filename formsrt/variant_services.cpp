// Placeholder until the variant services land.
#include "formsrt/exported_operations.h"

namespace formsrt {
void *object_of_variant(Variant *) { return nullptr; }
void call_member(void *, const char16_t *, std::span<const Variant>) {}
void free_variant(Variant *) {}
} // namespace formsrt
