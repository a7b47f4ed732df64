// Follows a project descriptor through the records it leads to, each checked to lie
// inside the program image before it is read, and loads the start-up form.
#pragma once

#include <memory>

#include "formsrt/form.h"
#include "formsrt/image_range.h"
#include "formsrt/project_records.h"

namespace formsrt {

// Loads the form of the table of forms' first entry; the project must name no
// start-up procedure. Throws ProjectError naming the record and the rule it
// breaks, or FormatError for a broken window description or picture.
std::unique_ptr<Form> load_startup_form(const ProjectDescriptor *descriptor,
                                        const ImageRange &image);

} // namespace formsrt
