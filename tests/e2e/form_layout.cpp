/*
 * Reads the resolution afresh on each call; non-numeric text gives 0.
 */
#include "tests/e2e/form_layout.h"

#include <cstdlib>

namespace tavimore::e2e {

int expected_dpi() {
  const char *dpi = std::getenv("TAVIMORE_E2E_DPI");
  return dpi ? std::atoi(dpi) : 96;
}

} // namespace tavimore::e2e
