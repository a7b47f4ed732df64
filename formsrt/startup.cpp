// The start of a project: from the descriptor to the start-up form, the message loop
// while the form is loaded, and the end of the process.
#include <windows.h>

#include <exception>

#include "formsrt/error_report.h"
#include "formsrt/exported_operations.h"
#include "formsrt/message_loop.h"
#include "formsrt/project_loader.h"

namespace formsrt {
namespace {

constexpr UINT kNormalExitCode = 0;

void run_startup_form(const ProjectDescriptor *descriptor) {
  const std::unique_ptr<Form> form =
      load_startup_form(descriptor, ImageRange::of_module_containing(descriptor));
  form->show();
  run_message_loop([&form] { return form->loaded(); });
}

} // namespace

void run_project(const ProjectDescriptor *descriptor) {
  try {
    run_startup_form(descriptor);
  } catch (const std::exception &error) {
    report_start_failure(error);
  }
  ExitProcess(kNormalExitCode);
}

} // namespace formsrt
