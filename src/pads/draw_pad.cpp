/*
 * Every pad-drawing entry point here takes its arguments and returns without drawing anything.
 */
#include "pads/draw_pad.h"

namespace laytint {
// Not built yet.
void DrawPad(const PadContext&, std::string_view, std::string_view, double, PlotEnv&) {}
void DrawRectOutline(Canvas&, double, double, double, double) {}
void DrawThermal(Canvas&, double, double, double, double) {}
void DrawArc(Canvas&, double, double, double, double, double) {}
}  // namespace laytint
