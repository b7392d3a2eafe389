#include "plot/draw_pad.h"

#include <array>
#include <cmath>
#include <cstddef>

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

// The pieces a thermal's 60° arc is cut into, by ThermalPiecesPerCircle (and kPiecesForFew
// for the smallest).
constexpr std::array<double, 5> kThermalArcPieces{5, 6, 8, 10, 20};
constexpr std::size_t kMostThermalArcPieces = 20;

// The cosines and sines of an arc's points, its start first, as DrawArc finds them: a board of
// many thermals draws the same few arcs again and again.
struct ArcPoints {
  std::array<double, kMostThermalArcPieces + 1> cos;
  std::array<double, kMostThermalArcPieces + 1> sin;
};

// The points of one of the thermal's arcs in `pieces` pieces; null for any other arc.
const ArcPoints* ThermalArcPoints(double startDeg, double endDeg, double pieces) {
  static const auto kPoints = [] {
    std::array<std::array<ArcPoints, kThermalArcPieces.size()>, kThermalArcs.size()> points{};
    for (std::size_t a = 0; a < kThermalArcs.size(); ++a) {
      const double start = kThermalArcs[a].start;
      for (std::size_t p = 0; p < kThermalArcPieces.size(); ++p) {
        const double n = kThermalArcPieces[p];
        // The same operations as DrawArc's, so the same values.
        const double step = (kThermalArcs[a].end - start) / n;
        ArcPoints& arc = points[a][p];
        arc.cos[0] = std::cos(DegToRad(start));
        arc.sin[0] = std::sin(DegToRad(start));
        std::size_t at = 1;
        for (double i = 0; i < n; ++i, ++at) {
          const double angle = start + (i + 1) * step;
          arc.cos[at] = std::cos(DegToRad(angle));
          arc.sin[at] = std::sin(DegToRad(angle));
        }
      }
    }
    return points;
  }();
  for (std::size_t a = 0; a < kThermalArcs.size(); ++a) {
    if (kThermalArcs[a].start != startDeg || kThermalArcs[a].end != endDeg) continue;
    for (std::size_t p = 0; p < kThermalArcPieces.size(); ++p) {
      if (kThermalArcPieces[p] == pieces) return &kPoints[a][p];
    }
  }
  return nullptr;
}

}  // namespace

void DrawThermal(Canvas& canvas, double x, double y, double innerDia, double outerDia) {
  for (const double dia : {innerDia, outerDia}) {
    for (const ArcSpan& arc : kThermalArcs) DrawArc(canvas, dia, x, y, arc.start, arc.end);
  }
}

void DrawArc(Canvas& canvas, double dia, double cx, double cy, double startDeg, double endDeg) {
  const double r = kHalfSizeUnit * dia;
  const double sweep = endDeg - startDeg;
  const double base = 2 * RoundDown(ThermalPiecesPerCircle(r) / 2);
  double n = RoundDown(sweep / 360 * base);
  if (n <= kFewPieces) n = kPiecesForFew;
  if (const ArcPoints* points = ThermalArcPoints(startDeg, endDeg, n)) {
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
      canvas.DrawLine(kThermalWidth, cx + r * points->cos[i], cy + r * points->sin[i],
                      cx + r * points->cos[i + 1], cy + r * points->sin[i + 1]);
    }
    return;
  }
  double px = cx + r * std::cos(DegToRad(startDeg));
  double py = cy + r * std::sin(DegToRad(startDeg));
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
