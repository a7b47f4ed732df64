// A small project built in test memory: the records the runtime follows and a
// window description, placed so that the image ends where an inaccessible page
// begins. A read past the image's end faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/window_description.h"
#include "formsrt/image_range.h"
#include "formsrt/project_records.h"

namespace tavimore::testing {

#pragma pack(push, 1)
struct TestRecords {
  formsrt::ProjectDescriptor descriptor;
  formsrt::TableOfFormsEntry form_entry;
  formsrt::ProjectInformation information;
  formsrt::ObjectTable object_table;
  formsrt::ObjectEntry object_entry;
  formsrt::ObjectRecord object_record;
  char form_name[6];
  char other_name[6];
};
#pragma pack(pop)

// Form1 of 1500 x 1500 twips with Picture1 (a 2 x 2 picture) and Label1.
const formats::WindowDescription &small_form();

class TestProject {
public:
  explicit TestProject(const formats::WindowDescription &description = small_form());
  ~TestProject();
  TestProject(const TestProject &) = delete;
  TestProject &operator=(const TestProject &) = delete;

  TestRecords &records() { return *records_; }
  std::span<std::uint8_t> description() { return description_; }
  // The first byte past the image, on the inaccessible page.
  const std::uint8_t *image_end() const { return image_end_; }
  formsrt::ImageRange image() const;

private:
  void *pages_ = nullptr;
  std::uint8_t *image_end_ = nullptr;
  TestRecords *records_ = nullptr;
  std::span<std::uint8_t> description_;
};

} // namespace tavimore::testing
