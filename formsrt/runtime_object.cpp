/*
 * Keeps the list of constructed objects and their reference counts, so that an address taken from
 * a variant can be checked before it is used as an object.
 */
#include "formsrt/runtime_object.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "formsrt/runtime_classes.h"

namespace formsrt {
namespace {

std::vector<const RuntimeObject *> &live_objects() {
  // Made on first use, so the list exists before the first constructor adds to it.
  static std::vector<const RuntimeObject *> objects;
  return objects;
}

} // namespace

RuntimeObject::RuntimeObject() {
  live_objects().push_back(this);
}

RuntimeObject::~RuntimeObject() {
  std::erase(live_objects(), this);
}

bool RuntimeObject::is_live(const void *address) {
  const auto &objects = live_objects();
  return std::find(objects.begin(), objects.end(), address) != objects.end();
}

std::int32_t __stdcall RuntimeObject::QueryInterface(const Guid *interface_id, void **result) {
  if (result == nullptr)
    return E_POINTER;
  if (interface_id != nullptr && same_guid(*interface_id, kUnknownInterfaceId)) {
    *result = this;
    AddRef();
    return S_OK;
  }
  *result = nullptr;
  return E_NOINTERFACE;
}

std::uint32_t __stdcall RuntimeObject::AddRef() {
  return ++references_;
}

std::uint32_t __stdcall RuntimeObject::Release() {
  // A surplus Release leaves the count at 0 instead of wrapping it to 0xFFFFFFFF.
  if (references_ > 0)
    --references_;
  return references_;
}

} // namespace formsrt
