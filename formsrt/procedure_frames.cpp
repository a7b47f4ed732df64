// Placeholder until the procedure frame handler lands.
#include "formsrt/exported_operations.h"

namespace formsrt {
int handle_procedure_frame(void *, ProcedureFrame *, void *, void *) { return 1; }
} // namespace formsrt
