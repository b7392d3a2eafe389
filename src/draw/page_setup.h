#pragma once
// The sheet (A4..A0 or an oversize page), the offsets that centre the design on it, and the
// mapping of design units to page points.
#include <string>

#include "design/design_in_use.h"
#include "util/units.h"

namespace laytint {

// The largest page side PDF readers draw (the PDF reference's limit; pdftoppm fails beyond).
inline constexpr double kMaxPageSidePt = 14400;

struct PageSetup {
  std::string paperLabel = "A4 横";  // UTF-8, e.g. "A4 横", "A0以上 縦"
  double pageOffsetX = 0;
  double pageOffsetY = 0;
  double mirrorOffset = 842;  // the sheet width
  double widthPt = 842;       // the page's size
  double heightPt = 595;
  bool oversize = false;  // a page fitted to the design (beyond A0), not a sheet A4..A0

  // Whether readers draw the page: each side at most kMaxPageSidePt (false for sides that are
  // not finite numbers).
  bool FitsReaders() const { return widthPt <= kMaxPageSidePt && heightPt <= kMaxPageSidePt; }
};

PageSetup SetUpPage(const DesignExtents& extents, double scale);

// A point of the page, in points.
struct PagePoint {
  double x;
  double y;
};

// How a canvas maps and strokes: the scale, whether the page is a bottom view, and whether
// strokes take their widths (solid display) or all keep the page's first thin width (outline
// display).
struct CanvasStyle {
  double scale = 1;
  bool mirror = false;
  bool widths = true;
};

// Design units to points: scale × (floor((v / 100) × 2.84) / 100), in exactly this order.
double ToPoints(double designLength, double scale);

// X = pageOffsetX + ToPoints(x), Y likewise; mirrored X = mirrorOffset − X; both rounded down
// to 0.01.
PagePoint MapPoint(double x, double y, const PageSetup& page, double scale, bool mirror);

// Page coordinates are cut, not rounded, to 0.01 point.
double CutToHundredths(double value);

// A circle on the page, as every output draws it: x and y of the centre, centre + k, centre + r,
// centre − k, centre − r (k = 0.55 r, the Bézier control distance), mirrored, then cut.
struct CirclePoints {
  double x[5];
  double y[5];
};
CirclePoints MapCircle(double cx, double cy, double radius, const PageSetup& page,
                       const CanvasStyle& style);

// A filled rectangle's sides on the page: sides in tens of design units, halves cut down;
// mirrored sides keep their roles (left may lie right of right).
struct PageRectangle {
  double left, right, top, bottom;
};
PageRectangle MapRectangle(double cx, double cy, double width, double height,
                           const PageSetup& page, const CanvasStyle& style);

// A stroke of `width` design units in points at `scale` (0 asks for kDefaultWidth).
double StrokeWidthPt(double width, double scale);

}  // namespace laytint
