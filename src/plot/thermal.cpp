#include "plot/draw_pad.h"

#include <array>
#include <cmath>

#include "plot/track_outlines.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

constexpr double kThermalWidth = 1000;

// Four 60° arcs with 30° gaps centred on 0°, 90°, 180° and 270°.
struct ArcSpan {
  double start;
  double end;
};
constexpr std::array<ArcSpan, 4> kThermalArcs{{{15, 75}, {105, 165}, {195, 255}, {285, 345}}};

// Straight pieces per full circle of a thermal by radius; a 60° arc gets 10, 5, 6, 8, 10 and
// 20 of them. (A track's arcs take a table of their own, ArcPiecesPerCircle.)
double ThermalPiecesPerCircle(double radius) {
  if (radius <= 3000) return 6;
  if (radius <= 10000) return 30;
  if (radius <= 20000) return 40;
  if (radius <= 30000) return 50;
  if (radius <= 40000) return 60;
  return 120;
}

// Fewer than three pieces would show corners: such arcs get ten.
constexpr double kFewPieces = 2;
constexpr double kPiecesForFew = 10;

}  // namespace

void DrawThermal(Canvas& canvas, double x, double y, double innerDia, double outerDia) {
  for (const double dia : {innerDia, outerDia}) {
    for (const ArcSpan& arc : kThermalArcs) DrawArc(canvas, dia, x, y, arc.start, arc.end);
  }
}

void DrawArc(Canvas& canvas, double dia, double cx, double cy, double startDeg, double endDeg) {
  const double r = kHalfSizeUnit * dia;
  double px = cx + r * std::cos(DegToRad(startDeg));
  double py = cy + r * std::sin(DegToRad(startDeg));
  const double sweep = endDeg - startDeg;
  const double base = 2 * RoundDown(ThermalPiecesPerCircle(r) / 2);
  double n = RoundDown(sweep / 360 * base);
  if (n <= kFewPieces) n = kPiecesForFew;
  const double step = sweep / n;
  for (double i = 0; i < n; ++i) {
    const double angle = startDeg + (i + 1) * step;
    const double qx = cx + r * std::cos(DegToRad(angle));
    const double qy = cy + r * std::sin(DegToRad(angle));
    canvas.DrawLine(kThermalWidth, px, py, qx, qy);
    px = qx;
    py = qy;
  }
}

}  // namespace laytint
