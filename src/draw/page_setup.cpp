/*
 * Picks the sheet a design is plotted on and maps design lengths onto it in points. SetUpPage
 * measures the design's extents at the scale, chooses a sheet from A4 to A0, or an oversize page
 * with margins, and fixes the offsets that centre the design on it. The Map functions then turn
 * design coordinates into page points through ToPoints and those offsets, mirroring X about
 * mirrorOffset for a bottom view and cutting every coordinate down to 0.01.
 */
#include "draw/page_setup.h"

#include <algorithm>
#include <cmath>
#include <array>

#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

// One past A0's class 5: a design this large gets a page fitted to it instead of a sheet.
constexpr int kOversizeClass = 6;
// Margin on each side of an oversize page, in points.
constexpr double kOversizeMargin = 100;

struct Sheet {
  const char* landscapeLabel;
  const char* portraitLabel;
  double longSide;   // points
  double shortSide;  // points
};

// Classes 1..5.
constexpr std::array<Sheet, 5> kSheets{{
    {"A4 横", "A4 縦", 842, 595},
    {"A3 横", "A3 縦", 1190, 842},
    {"A2 横", "A2 縦", 1683, 1190},
    {"A1 横", "A1 縦", 2383, 1683},
    {"A0 横", "A0 縦", 3370, 2383},
}};

// The bounds are the short sides of A4, A3, A2, A1 and A0.
int SizeClass(double points) {
  // Starting at 1 puts any side shorter than A4's short side on A4; each short side reached adds
  // one, so 2383 points or more gives 6.
  int sizeClass = 1;
  for (const Sheet& sheet : kSheets) {
    if (points >= sheet.shortSide) ++sizeClass;
  }
  return sizeClass;
}

}  // namespace

PageSetup SetUpPage(const DesignExtents& extents, double scale) {
  const double minX = scale * (extents.minX / kDesignUnitsPerMm);
  const double minY = scale * (extents.minY / kDesignUnitsPerMm);
  const double maxX = scale * (extents.maxX / kDesignUnitsPerMm);
  const double maxY = scale * (extents.maxY / kDesignUnitsPerMm);
  const double width = kPointsPerMm * (maxX - minX);
  const double height = kPointsPerMm * (maxY - minY);
  const double originX = kPointsPerMm * minX;
  const double originY = kPointsPerMm * minY;

  // A square design is portrait.
  const bool landscape = width > height;
  int widthClass = SizeClass(width);
  int heightClass = SizeClass(height);
  // The long side is measured against the sheets' long sides, one class down; an oversize
  // long side stays oversize even where it would fit A0's long side.
  int& longClass = landscape ? widthClass : heightClass;
  // Width 900 and height 500, landscape: the width's class 3 drops to 2, since 900 fits A3's long
  // side of 1190 but not A4's of 842. Its class stays 2, A3.
  if (longClass < kOversizeClass) --longClass;
  // The larger class is the smallest sheet that holds both sides.
  const int sheetClass = std::max(widthClass, heightClass);

  PageSetup page;
  if (sheetClass >= kOversizeClass) {
    page.oversize = true;
    page.paperLabel = landscape ? "A0以上 横" : "A0以上 縦";
    page.pageOffsetX = kOversizeMargin - originX;
    page.pageOffsetY = kOversizeMargin - originY;
    // A mirrored X is taken from the page's full width, margins included, so it stays on the page.
    page.mirrorOffset = width + 2 * kOversizeMargin;
    page.widthPt = width + 2 * kOversizeMargin;
    page.heightPt = height + 2 * kOversizeMargin;
    return page;
  }

  // Classes 1 to 5 index kSheets from 0.
  const Sheet& sheet = kSheets[static_cast<std::size_t>(sheetClass - 1)];
  const double sheetWidth = landscape ? sheet.longSide : sheet.shortSide;
  const double sheetHeight = landscape ? sheet.shortSide : sheet.longSide;
  page.paperLabel = landscape ? sheet.landscapeLabel : sheet.portraitLabel;
  // On A3 landscape a design 900 wide gets (1190 − 900) / 2 = 145 points on each side, less the
  // design's own left edge.
  page.pageOffsetX = (sheetWidth - width) / 2 - originX;
  page.pageOffsetY = (sheetHeight - height) / 2 - originY;
  page.mirrorOffset = sheetWidth;
  page.widthPt = sheetWidth;
  page.heightPt = sheetHeight;
  return page;
}

// A floor, not a truncation: −1.234 becomes −1.24.
double CutToHundredths(double value) { return std::floor(value * 100) / 100; }

double ToPoints(double designLength, double scale) {
  // 1000 design units at scale 1: 1000 / 100 × 2.84 = 28.4, floored to 28, then / 100 gives 0.28.
  return scale * (std::floor((designLength / 100) * kPointsPerMm) / 100);
}

PagePoint MapPoint(double x, double y, const PageSetup& page, double scale, bool mirror) {
  double X = page.pageOffsetX + ToPoints(x, scale);
  const double Y = page.pageOffsetY + ToPoints(y, scale);
  // Mirroring comes before the cut, so mirrored points are cut on the page's side.
  if (mirror) X = page.mirrorOffset - X;
  return {CutToHundredths(X), CutToHundredths(Y)};
}

CirclePoints MapCircle(double cx, double cy, double radius, const PageSetup& page,
                       const CanvasStyle& style) {
  constexpr double kCircleControl = 0.55;  // control points at 0.55 of the radius
  const double c = ToPoints(cx, style.scale);
  const double d = ToPoints(cy, style.scale);
  const double r = ToPoints(radius, style.scale);
  // k comes from r after ToPoints has floored it, not from the raw radius.
  const double k = kCircleControl * r;
  const double ox = page.pageOffsetX;
  const double oy = page.pageOffsetY;
  CirclePoints points{{ox + c, ox + (c + k), ox + (c + r), ox + (c - k), ox + (c - r)},
                      {oy + d, oy + (d + k), oy + (d + r), oy + (d - k), oy + (d - r)}};
  for (int i = 0; i < 5; ++i) {
    if (style.mirror) points.x[i] = page.mirrorOffset - points.x[i];
    points.x[i] = CutToHundredths(points.x[i]);
    points.y[i] = CutToHundredths(points.y[i]);
  }
  return points;
}

PageRectangle MapRectangle(double cx, double cy, double width, double height,
                           const PageSetup& page, const CanvasStyle& style) {
  constexpr double kRectangleUnit = 10;  // rectangle sides come in tens of design units
  const double scale = style.scale;
  // A width of 7 gives floor(3.5) = 3, so a half side of 30 design units.
  const double hx = std::floor(width / 2) * kRectangleUnit;
  const double hy = std::floor(height / 2) * kRectangleUnit;
  double left = page.pageOffsetX + ToPoints(cx - hx, scale);
  double right = page.pageOffsetX + ToPoints(cx + hx, scale);
  // Top and bottom are cut at once, since mirroring moves only left and right.
  const double top = CutToHundredths(page.pageOffsetY + ToPoints(cy + hy, scale));
  const double bottom = CutToHundredths(page.pageOffsetY + ToPoints(cy - hy, scale));
  if (style.mirror) {
    left = page.mirrorOffset - left;
    right = page.mirrorOffset - right;
  }
  return {CutToHundredths(left), CutToHundredths(right), top, bottom};
}

double StrokeWidthPt(double width, double scale) {
  // Unlike ToPoints, the stroke width is not floored.
  if (width == 0) width = kDefaultWidth;
  return scale * (kPointsPerMm * (width / kDesignUnitsPerMm));
}

}  // namespace laytint
