#pragma once
// The sheet (A4..A0 or an oversize page) and the offsets that centre the design on it.
#include <string>

#include "design/design_in_use.h"

namespace laytint {

inline constexpr double kPointsPerMm = 2.84;  // the drawing's own factor, not 72/25.4
// The largest page side PDF readers draw (the PDF reference's limit; pdftoppm fails beyond).
inline constexpr double kMaxPageSidePt = 14400;

struct PageSetup {
  std::string MediaBoxSize = " 842  595";  // as written into the MediaBox line
  std::string paperLabel = "A4 横";         // UTF-8, e.g. "A4 横", "A0以上 縦"
  double PageOffsetX = 0;
  double PageOffsetY = 0;
  double MirrorOffset = 842;  // the sheet width
  double widthPt = 842;       // the MediaBox as numbers
  double heightPt = 595;

  // Whether readers draw the page: each side at most kMaxPageSidePt (false for sides that are
  // not finite numbers).
  bool FitsReaders() const { return widthPt <= kMaxPageSidePt && heightPt <= kMaxPageSidePt; }
};

PageSetup SetUpPage(const DesignExtents& extents, double scale);

}  // namespace laytint
