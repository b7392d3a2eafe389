#pragma once
// Geometry of wide tracks and arcs. Two values of pi on purpose: 3.14159 for angles and
// DegToRad, 3.1415 for the edge offsets of the outlines. Design units throughout.
#include "draw/canvas.h"
#include "plot/plot_env.h"

namespace laytint {

inline constexpr double kPiForAngles = 3.14159;
inline constexpr double kPiForOffsets = 3.1415;

// Degrees 0..360 of (dx, dy); (0, 0) gives 90.
double SegmentAngle(double dx, double dy);
// deg / 180 × 3.14159
double DegToRad(double deg);

void DrawArcTrack(Canvas& canvas, double width, double xs, double ys, double xc, double yc,
                  double xe, double ye, double colour);
// The whole outline: orders the ends by value, skips a zero-length segment, then the edges.
void DrawSegmentOutline(Canvas& canvas, double x1, double y1, double x2, double y2, double width);
// Steps 3 to 6 of the outline alone: the two edges and the two end circles, ends as given.
void DrawSegmentOutlineEdges(Canvas& canvas, double x1, double y1, double x2, double y2,
                             double width);
void DrawArcOutline(Canvas& canvas, double xs, double ys, double xc, double yc, double xe,
                    double ye, double width);

}  // namespace laytint
