#pragma once
// What the plotting code draws with during one plot.
#include "design/design_in_use.h"
#include "draw/canvas.h"
#include "draw/plot_options.h"
#include "layers/colour_palette.h"

namespace laytint {

struct PlotEnv {
  Canvas& canvas;
  const PlotOptions& options;  // the plot's own copy
  const NetColourNumbers& netColours;
};

// In net colours, the record's net colour becomes current (set only when it is not already);
// otherwise nothing happens.
inline void ApplyNetColour(Canvas& canvas, const PlotOptions& options,
                           const NetColourNumbers& list, double net) {
  if (options.colouring != Colouring::NetColours) return;
  canvas.ChangeColour(NetColour(list, net));
}

// A colour argument of kKeepColour keeps the current colour; any other is a palette index
// that becomes the stroke colour, set as a step of its own.
inline constexpr double kKeepColour = -1;
inline void UseColour(Canvas& canvas, double colourIndex) {
  if (colourIndex != kKeepColour) canvas.SetColour(PaletteColour(colourIndex));
}

}  // namespace laytint
