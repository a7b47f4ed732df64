// Placeholder until the runtime's start-up lands.
#include <windows.h>

#include "formsrt/exported_operations.h"

namespace formsrt {
void run_project(const ProjectDescriptor *) { ExitProcess(1); }
} // namespace formsrt
