// The base of every object the runtime puts in a variant.
//
// The first three virtual functions are the standard QueryInterface, AddRef and
// Release, in this order, so that FreeVar can release any object a variant holds
// through method 2 of its method table.
//
// Lifetime: an object belongs to whoever created it (the form is destroyed when
// it is unloaded). AddRef and Release count the references that variants hold;
// a count reaching zero never destroys the object. Whoever stores an object in a
// variant calls AddRef for that variant; FreeVar calls Release.
//
// A live object is one constructed and not yet destroyed. The runtime keeps a
// registry of them so that an address handed back by a procedure is checked
// before it is used. A variant holds the address of the RuntimeObject itself
// (the base, not a derived part at another address).
//
// Everything runs on the one thread that calls RuntimeMain.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formsrt/formsrt.h"

namespace formsrt {

class RuntimeObject {
public:
  RuntimeObject(const RuntimeObject &) = delete;
  RuntimeObject &operator=(const RuntimeObject &) = delete;

  // Gives this object for the standard unknown interface, else E_NOINTERFACE.
  virtual std::int32_t __stdcall QueryInterface(const Guid *interface_id, void **result);
  // Both return the new count of variant references.
  virtual std::uint32_t __stdcall AddRef();
  virtual std::uint32_t __stdcall Release();

  // Calls the member `name` with `arguments`. Raises kErrUnknownMember for a
  // name the object does not have and kErrBadArguments for a wrong number or
  // kind of arguments (see runtime_errors.h).
  virtual void invoke_member(std::u16string_view name, std::span<const Variant> arguments) = 0;

  // Whether `address` is that of a live RuntimeObject. Only compares addresses;
  // never reads behind `address`.
  static bool is_live(const void *address);

  std::uint32_t reference_count() const { return references_; }

protected:
  RuntimeObject();
  virtual ~RuntimeObject();

private:
  std::uint32_t references_ = 0;
};

} // namespace formsrt
