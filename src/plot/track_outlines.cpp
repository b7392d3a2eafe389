#include "plot/track_outlines.h"

namespace laytint {
// Not built yet.
double SegmentAngle(double, double) { return 0; }
double DegToRad(double) { return 0; }
void DrawArcTrack(Canvas&, double, double, double, double, double, double, double, double) {}
void DrawSegmentOutline(Canvas&, double, double, double, double, double) {}
void DrawSegmentOutlineEdges(Canvas&, double, double, double, double, double) {}
void DrawArcOutline(Canvas&, double, double, double, double, double, double, double) {}
}  // namespace laytint
