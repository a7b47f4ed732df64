// The variant services that procedures use: the object a variant holds, the
// late-bound call of a member, and the release of a variant.
#include <string_view>

#include "formsrt/exported_operations.h"
#include "formsrt/runtime_errors.h"
#include "formsrt/runtime_object.h"

namespace formsrt {
namespace {

// Release is method 2 of every object's method table.
constexpr unsigned kReleaseMethod = 2;

bool holds_object(const Variant &variant) {
  return (variant.type == kVtDispatch || variant.type == kVtUnknown) && variant.object != nullptr;
}

void release_object(void *object) {
  using ReleaseMethod = std::uint32_t(__stdcall *)(void *);
  ReleaseMethod *const methods = *static_cast<ReleaseMethod *const *>(object);
  methods[kReleaseMethod](object);
}

} // namespace

void *object_of_variant(Variant *variant) {
  if (variant == nullptr || !holds_object(*variant))
    raise_runtime_error(kErrNoObject);
  return variant->object;
}

void call_member(void *object, const char16_t *name, std::span<const Variant> arguments) {
  if (!RuntimeObject::is_live(object))
    raise_runtime_error(kErrUnknownObject);
  if (name == nullptr)
    raise_runtime_error(kErrUnknownMember);
  static_cast<RuntimeObject *>(object)->invoke_member(std::u16string_view(name), arguments);
}

void free_variant(Variant *variant) {
  if (variant == nullptr)
    return;
  void *const object = holds_object(*variant) ? variant->object : nullptr;
  variant->type = kVtEmpty;
  variant->object = nullptr;
  if (object != nullptr)
    release_object(object);
}

} // namespace formsrt
