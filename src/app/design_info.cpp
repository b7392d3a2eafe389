#include "app/design_info.h"

namespace laytint {
// Not built yet.
std::string DescribeDesign(const DesignInUse&, const PageSetup&) { return {}; }
}  // namespace laytint
