// SSS records: hole marks on the layer, by its pad code, without a layer-mask test.
#include "plot/layer_hole.h"
#include "plot/layer_pass_handlers.h"

namespace laytint {

void PlotHoleRecord(std::string_view line, LayerPassState& state) {
  if (!StartsWith(line, "SSS")) return;
  if (!state.fields.Split(line, kHoleFields)) return;
  if (!IsHoleTypeCode(state.fields[3])) return;
  state.hole.Assign(line);
  state.env.canvas.BeginNet(0);  // an SSS hole is on no net
  DrawLayerHole(state.hole, state.layer.padCode, state.env);
}

}  // namespace laytint
