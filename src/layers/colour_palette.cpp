#include "layers/colour_palette.h"

namespace laytint {
// Not built yet.
std::string_view StrokeColour(double) { return "0 0 0 RG"; }
std::string_view NetColour(const NetColourNumbers&, double) { return "0 0 0 RG"; }
void ApplyNetColour(Canvas&, const PlotSettings&, const NetColourNumbers&, double) {}
}  // namespace laytint
