#include "pdf/page_setup.h"

namespace laytint {
// Not built yet.
PageSetup SetUpPage(const DesignExtents&, double) { return {}; }
}  // namespace laytint
