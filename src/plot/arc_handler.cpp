// ARC records of the layer: an arc of straight pieces, its outline, or a circle.
#include "layers/colour_palette.h"
#include "plot/layer_pass_handlers.h"
#include "plot/track_outlines.h"

namespace laytint {

void PlotArcRecord(SharedLine& shared, LayerPassState& state) {
  const std::string_view line = shared.Line();
  const int prefix = StartingPrefix(line, state.arcPrefixes);
  if (prefix < 0) return;
  // Field 5 against the mask as text, first: most records are on other layers.
  if (shared.Field5() != state.layer.layerMask) return;
  RecordFields& f = state.fields;
  if (!f.Split(line, kArcFields)) return;
  if (!HoldsNoOtherPrefix(line, state.arcPrefixes, prefix)) return;

  Canvas& canvas = state.env.canvas;
  canvas.BeginNet(f.Number(4));
  ApplyDrawnNetColour(state.env, f.Number(4));
  const double w = f.Number(6);
  const double xs = f.Number(8), ys = f.Number(9);
  const double xc = f.Number(10), yc = f.Number(11);
  const double xe = f.Number(12), ye = f.Number(13);
  if (xs == xc && ys == yc) {
    // No radius to run on: a circle of the track's width, in solid display too.
    canvas.DrawCircle(0, xc, yc, RoundDown(w / 2));
  } else if (state.env.options.Solid() || w <= state.singleLineWidth) {
    DrawArcTrack(canvas, w, xs, ys, xc, yc, xe, ye, kKeepColour);
  } else if (w > kThinArcLimit) {
    DrawArcOutline(canvas, xs, ys, xc, yc, xe, ye, w);
  } else {
    DrawArcTrack(canvas, 0, xs, ys, xc, yc, xe, ye, kKeepColour);
  }
}

}  // namespace laytint
