// LINE records of the layer: a centre line, a dot, a thin line or the track's outline.
#include <utility>

#include "layers/colour_palette.h"
#include "plot/layer_pass_handlers.h"
#include "plot/track_outlines.h"

namespace laytint {

namespace {
constexpr std::string_view kThinStyle = "8";  // fields 2 and 3 both "8": always one thin line
}

void PlotLineRecord(SharedLine& shared, LayerPassState& state) {
  const std::string_view line = shared.Line();
  const int prefix = StartingPrefix(line, state.linePrefixes);
  if (prefix < 0) return;
  // Layer membership is text equality of field 5: "080000000" is not TOP1. Tested first, as
  // most records of the group are on other layers.
  if (shared.Field5() != state.layer.layerMask) return;
  RecordFields& f = state.fields;
  if (!f.Split(line, kLineFields)) return;
  if (!HoldsNoOtherPrefix(line, state.linePrefixes, prefix)) return;

  Canvas& canvas = state.env.canvas;
  canvas.BeginNet(f.Number(4));
  ApplyDrawnNetColour(state.env, f.Number(4));
  const double w = f.Number(6);
  if (state.env.options.Solid() || w <= state.singleLineWidth) {
    canvas.DrawLine(w, f.Number(8), f.Number(9), f.Number(10), f.Number(11));
    return;
  }

  // Ends ordered by text, not by value: "900" sorts after "1000". Only the order of the
  // operators changes, not the picture.
  double x1 = f.Number(8), y1 = f.Number(9), x2 = f.Number(10), y2 = f.Number(11);
  if (f[8] > f[10]) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x1 == x2 && y1 == y2) {
    canvas.DrawCircle(0, x2, y2, RoundDown(w / 2));
  } else if (w <= kThinLineLimit || (f[2] == kThinStyle && f[3] == kThinStyle)) {
    canvas.DrawLine(0, x1, y1, x2, y2);
  } else {
    DrawSegmentOutlineEdges(canvas, x1, y1, x2, y2, w);
  }
}

}  // namespace laytint
