#include "plot/track_outlines.h"

#include <cmath>
#include <utility>

#include "layers/colour_palette.h"
#include "util/number_text.h"
#include "util/units.h"

namespace laytint {

namespace {

constexpr double kHalfTurn = 180;
constexpr double kFullTurn = 360;

// Straight pieces per full circle of a track's arc by the rounded radius: finer for larger
// arcs, never more than 120.
double ArcPiecesPerCircle(double radius) {
  if (radius <= 3000) return 6;
  if (radius <= 10000) return 30;
  if (radius <= 25000) return 50;
  if (radius <= 50000) return 60;
  return 120;
}

// An arc of one or two pieces would be a mere chord: it gets ten.
constexpr double kFewestPieces = 2;
constexpr double kPiecesForShortArc = 10;

// Edge offset of half width h at direction `degrees`, cut towards zero. 3.1415 on purpose:
// the sine at 90° comes out a little below 1, so a half width of 200 gives 199.
void DrawEdge(Canvas& canvas, double x1, double y1, double x2, double y2, double h,
              double degrees) {
  const double theta = kPiForOffsets * degrees / kHalfTurn;
  const double ox = TowardZero(h * std::cos(theta));
  const double oy = TowardZero(h * std::sin(theta));
  canvas.DrawLine(0, x1 + ox, y1 + oy, x2 + ox, y2 + oy);
}

}  // namespace

double SegmentAngle(double dx, double dy) {
  if (dx == 0) return dy >= 0 ? 90 : 270;
  double a = std::atan(dy / dx) * kHalfTurn / kPiForAngles;
  if (dx < 0) a = a + 180;
  if (dx > 0 && dy < 0) a = a + kFullTurn;
  return a;
}

double DegToRad(double deg) { return deg / kHalfTurn * kPiForAngles; }

void DrawArcTrack(Canvas& canvas, double width, double xs, double ys, double xc, double yc,
                  double xe, double ye, double colour) {
  if (width == 0) width = kDefaultWidth;
  UseColour(canvas, colour);
  const double ux = xs - xc;
  const double uy = ys - yc;
  if (ux == 0 && uy == 0) return;

  // The start point's distance, rounded half up; the end point gives only the end angle.
  const double r = TowardZero(std::sqrt(ux * ux + uy * uy) + 0.5);
  const double s = SegmentAngle(ux, uy);
  const double e = SegmentAngle(xe - xc, ye - yc);
  // Counter-clockwise; equal angles make a full circle.
  const double sweep = s >= e ? kFullTurn - s + e : e - s;
  double pieces = RoundDown(sweep / kFullTurn * ArcPiecesPerCircle(r));
  // Not "pieces <= kFewestPieces": an arc whose offsets overflow has no angle (NaN); it is then
  // drawn in the short arc's pieces, whose points no output takes, and is counted as left out.
  if (!(pieces > kFewestPieces)) pieces = kPiecesForShortArc;
  const double step = sweep / pieces;

  double px = xc + r * std::cos(DegToRad(s));
  double py = yc + r * std::sin(DegToRad(s));
  const int count = static_cast<int>(pieces);
  for (int i = 1; i <= count; ++i) {
    const double angle = DegToRad(s + i * step);
    const double qx = xc + r * std::cos(angle);
    const double qy = yc + r * std::sin(angle);
    canvas.DrawLine(width, px, py, qx, qy);
    px = qx;
    py = qy;
  }
}

void DrawSegmentOutline(Canvas& canvas, double x1, double y1, double x2, double y2, double width) {
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x2 - x1 == 0 && y2 - y1 == 0) return;
  DrawSegmentOutlineEdges(canvas, x1, y1, x2, y2, width);
}

void DrawSegmentOutlineEdges(Canvas& canvas, double x1, double y1, double x2, double y2,
                             double width) {
  const double a = SegmentAngle(x2 - x1, y2 - y1);
  const double h = RoundDown(width / 2);
  DrawEdge(canvas, x1, y1, x2, y2, h, a + 270);
  DrawEdge(canvas, x1, y1, x2, y2, h, a + 90);
  canvas.DrawCircle(0, x1, y1, h);
  canvas.DrawCircle(0, x2, y2, h);
}

void DrawArcOutline(Canvas& canvas, double xs, double ys, double xc, double yc, double xe,
                    double ye, double width) {
  const double s = SegmentAngle(xs - xc, ys - yc);
  const double e = SegmentAngle(xe - xc, ye - yc);
  const double h = RoundDown(width / 2);
  // Radial offsets; here Fix is taken of the sum, not of the offset alone.
  const double px = h * std::cos(kPiForOffsets * s / kHalfTurn);
  const double py = h * std::sin(kPiForOffsets * s / kHalfTurn);
  const double qx = h * std::cos(kPiForOffsets * e / kHalfTurn);
  const double qy = h * std::sin(kPiForOffsets * e / kHalfTurn);
  DrawArcTrack(canvas, 0, TowardZero(xs + px), TowardZero(ys + py), xc, yc, TowardZero(xe + qx), TowardZero(ye + qy),
               kKeepColour);
  DrawArcTrack(canvas, 0, TowardZero(xs - px), TowardZero(ys - py), xc, yc, TowardZero(xe - qx), TowardZero(ye - qy),
               kKeepColour);
  canvas.DrawCircle(0, xe, ye, h);
  canvas.DrawCircle(0, xs, ys, h);
}

}  // namespace laytint
