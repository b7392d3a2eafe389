#include "app/load_design.h"

namespace laytint {
// Not built yet.
DesignInUse LoadDesign(const std::string&, const NetColourNumbers&, const ProgressFn&) { return {}; }
}  // namespace laytint
