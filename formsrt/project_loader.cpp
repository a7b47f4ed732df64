/*
 * Follows two paths from the project descriptor and joins them to load a form. One leads through
 * the table of forms to the window description, the other through the project information and
 * object table to an object record. The form's name inside the description selects the object
 * record, so the description has to be parsed before the second path is taken. Addresses and
 * counts come from the image's own records, so a range is checked before it is read, and a broken
 * rule ends the load with an exception.
 */
#include "formsrt/project_loader.h"

#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "formats/window_description.h"
#include "formsrt/project_error.h"

namespace formsrt {
namespace {

constexpr const char *kDescriptorRecord = "project descriptor";
constexpr const char *kTableOfForms = "table of forms";
constexpr const char *kObjectTable = "object table";

// The zero-terminated name at `name`, which must end inside the image.
std::string_view name_in_image(const char *name, const ImageRange &image, const char *what) {
  // Proves that the name starts inside the image, so the room computed next is at least one byte
  // and the search cannot run past the end. A name 16 bytes before the end is searched for 16
  // bytes.
  image.require(name, 1, what);
  const std::size_t room = static_cast<const char *>(image.begin()) + image.size() - name;
  const void *end = std::memchr(name, 0, room);
  if (end == nullptr)
    throw ProjectError(what, "has no zero byte inside the program image");
  return {name, static_cast<std::size_t>(static_cast<const char *>(end) - name)};
}

const ProjectDescriptor &checked_descriptor(const ProjectDescriptor *address,
                                            const ImageRange &image) {
  const auto &descriptor = image.record<ProjectDescriptor>(address, kDescriptorRecord);
  // The signature has four characters and no terminating zero, so the comparison and the message
  // both pass its length.
  if (std::memcmp(descriptor.signature, kDescriptorSignature, sizeof kDescriptorSignature) != 0)
    throw ProjectError(kDescriptorRecord,
                       "signature is not \"" +
                           std::string(kDescriptorSignature, sizeof kDescriptorSignature) + "\"");
  if (descriptor.startup_procedure != nullptr)
    throw ProjectError(kDescriptorRecord, "start-up procedure reference is not 0: this runtime "
                                          "starts a project only with its start-up form");
  if (descriptor.form_count == 0)
    throw ProjectError(kDescriptorRecord, "form count is 0: there is no start-up form");
  return descriptor;
}

// The entry of the start-up form: the first of the table.
const TableOfFormsEntry &startup_form_entry(const ProjectDescriptor &descriptor,
                                            const ImageRange &image) {
  const std::span<const TableOfFormsEntry> entries(descriptor.forms, descriptor.form_count);
  // Making the span reads nothing; the whole table is checked here before the loop touches an
  // entry. Three entries need 240 bytes.
  image.require(entries.data(), entries.size_bytes(), kTableOfForms);
  // The loop steps by the compiled size of 80 bytes, so an entry of another size would put those
  // after it in the wrong place. Every entry must pass, although only the first is used.
  for (const TableOfFormsEntry &entry : entries)
    if (entry.entry_size != sizeof(TableOfFormsEntry))
      throw ProjectError(kTableOfForms, "entry size is " + std::to_string(entry.entry_size) +
                                            ", not " + std::to_string(sizeof(TableOfFormsEntry)));
  // Needs at least one entry, which checked_descriptor ensures by refusing a form count of 0.
  return entries.front();
}

std::span<const std::uint8_t> window_description_of(const TableOfFormsEntry &entry,
                                                    const ImageRange &image) {
  image.require(entry.description, entry.description_length, "window description");
  // A view into the image, not a copy, so it is valid only as long as the image is.
  return {entry.description, entry.description_length};
}

void require_same_form_id(const TableOfFormsEntry &entry,
                          const tavimore::formats::WindowDescription &description) {
  static_assert(sizeof entry.form_id == std::tuple_size_v<tavimore::formats::Guid>);
  // Guid is packed, so the comparison covers its 16 bytes and no filler.
  if (std::memcmp(&entry.form_id, description.form_id.data(), sizeof entry.form_id) != 0)
    throw ProjectError(kTableOfForms,
                       "form identifier differs from that of the window description's header");
}

// The object record of the object entry that bears the form's name.
const ObjectRecord &object_record_of(const ProjectDescriptor &descriptor,
                                     std::string_view form_name, const ImageRange &image) {
  const auto &information =
      image.record<ProjectInformation>(descriptor.project_info, "project information");
  const auto &table = image.record<ObjectTable>(information.object_table, kObjectTable);
  if (table.object_count == 0)
    throw ProjectError(kObjectTable, "object count is 0");
  const std::span<const ObjectEntry> entries(table.objects, table.object_count);
  image.require(entries.data(), entries.size_bytes(), "object entries");
  // The first exact match wins, with case significant. Names are checked as the search reaches
  // them, and only the matching entry's object record is checked and returned.
  for (const ObjectEntry &entry : entries)
    if (name_in_image(entry.name, image, "object entry's name") == form_name)
      return image.record<ObjectRecord>(entry.object_record, "object record");
  throw ProjectError(kObjectTable, "holds no object entry named " + std::string(form_name));
}

} // namespace

std::unique_ptr<Form> load_startup_form(const ProjectDescriptor *address, const ImageRange &image) {
  const ProjectDescriptor &descriptor = checked_descriptor(address, image);
  const TableOfFormsEntry &entry = startup_form_entry(descriptor, image);
  const auto description =
      tavimore::formats::read_window_description(window_description_of(entry, image));
  // Confirms that the table entry and the description it points to belong together before the
  // description's name is used for the lookup.
  require_same_form_id(entry, description);
  const ObjectRecord &object_record = object_record_of(descriptor, description.form.name, image);
  return Form::load(description, object_record, image);
}

} // namespace formsrt
