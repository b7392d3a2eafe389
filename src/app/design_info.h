#pragma once
// The scan results as text, for `laytint-plot --info`.
#include <string>

#include "design/design_in_use.h"
#include "draw/page_setup.h"

namespace laytint {

// Extents (design units and mm), paper label and MediaBox, the layers marked present
// (identifier and number, as the window's "*" marks; number 65 counted apart), the number of nets.
std::string DescribeDesign(const DesignInUse& design, const PageSetup& page);

}  // namespace laytint
