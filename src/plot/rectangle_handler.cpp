// SOP records: axis-parallel rectangles, four edges or filled.
#include <cmath>

#include "layers/colour_palette.h"
#include "plot/layer_pass_handlers.h"
#include "util/units.h"

namespace laytint {

namespace {
// FillRectangle takes its sizes in tens of design units.
}  // namespace

void PlotRectangleRecord(std::string_view line, LayerPassState& state) {
  if (!StartsWith(line, state.rectanglePrefix)) return;
  RecordFields& f = state.fields;
  if (!f.Split(line, kRectangleFields)) return;
  PlotEnv& env = state.env;
  const double net = f.Number(4);
  // The net colour is applied before the layer test, so in rats colour mode a rectangle of
  // another layer still writes its net's colour.
  ApplyNetColour(env.canvas, env.options, env.netColours, net);
  if (f[5] != state.layer.layerMask) return;
  env.canvas.BeginNet(net);
  ApplyDrawnNetColour(env, net);

  const double x1 = f.Number(8), y1 = f.Number(9), x2 = f.Number(10), y2 = f.Number(11);
  if (!env.options.Solid()) {
    env.canvas.DrawLine(0, x1, y1, x2, y1);
    env.canvas.DrawLine(0, x2, y1, x2, y2);
    env.canvas.DrawLine(0, x2, y2, x1, y2);
    env.canvas.DrawLine(0, x1, y2, x1, y1);
  } else {
    env.canvas.FillRectangle((x1 + x2) / 2, (y1 + y2) / 2,
                             std::abs(x2 - x1) / kDesignUnitsPerSizeUnit,
                             std::abs(y2 - y1) / kDesignUnitsPerSizeUnit);
  }
}

}  // namespace laytint
