#pragma once
// What a pad stack looks like on one layer.
#include <cstdint>
#include <string_view>

#include "plot/pad_context.h"
#include "plot/plot_env.h"

namespace laytint {

// `layerBit` (MaskBit of its mask) and `padCode` of the layer being plotted, `net` the record's
// field 4. Reads the metal-mask check from env.options.
void DrawPad(const PadContext& pad, std::uint32_t layerBit, std::string_view padCode, double net,
             PlotEnv& env);

// Outline of the rectangle centred on (x, y), sides w and h in size units.
void DrawRectOutline(Canvas& canvas, double x, double y, double w, double h);
// Four 60° arcs for each of the two diameters (size units).
void DrawThermal(Canvas& canvas, double x, double y, double innerDia, double outerDia);
// Arc of the circle of diameter `dia` (size units), counter-clockwise from startDeg to endDeg.
void DrawArc(Canvas& canvas, double dia, double cx, double cy, double startDeg, double endDeg);

}  // namespace laytint
