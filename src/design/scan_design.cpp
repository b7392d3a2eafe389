#include "design/scan_design.h"

namespace laytint {
// Not built yet.
ScanResult ScanDesign(const std::string&, const ProgressFn&) { return {}; }
}  // namespace laytint
