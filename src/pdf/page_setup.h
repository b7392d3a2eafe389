#pragma once
// The sheet (A4..A0 or an oversize page) and the offsets that centre the design on it.
#include <string>

#include "design/design_in_use.h"

namespace laytint {

inline constexpr double kPointsPerMm = 2.84;  // the drawing's own factor, not 72/25.4

struct PageSetup {
  std::string MediaBoxSize = " 842  595";  // as written into the MediaBox line
  std::string paperLabel = "A4 横";         // UTF-8, e.g. "A4 横", "A0以上 縦"
  double PageOffsetX = 0;
  double PageOffsetY = 0;
  double MirrorOffset = 842;  // the sheet width
};

PageSetup SetUpPage(const DesignExtents& extents, double scale);

}  // namespace laytint
