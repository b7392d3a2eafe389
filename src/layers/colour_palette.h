#pragma once
// Colour index -> stroke colour operator line, and the colour choice by net.
#include <string_view>

#include "design/design_in_use.h"

namespace laytint {

class Canvas;
struct PlotSettings;

// "0 0 0 RG" for every index not in the palette (non-integers included).
std::string_view StrokeColour(double index);

// The stroke colour of a net: index 0 for a net number <= 0; "0 0 0 RG" for a net number
// that has no entry (beyond the list, not a whole number, or no list read).
std::string_view NetColour(const NetColourNumbers& list, double net);

// In rats colour mode (OPT3), writes NetColour(net) when it differs from the canvas's
// current colour and makes it current; otherwise does nothing.
void ApplyNetColour(Canvas& canvas, const PlotSettings& settings, const NetColourNumbers& list,
                    double net);

}  // namespace laytint
