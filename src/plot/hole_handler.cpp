// SSS records: hole marks on the layer, by its pad code, without a layer-mask test.
#include "plot/layer_hole.h"
#include "plot/layer_pass_handlers.h"

namespace laytint {

const HoleMark* SharedLine::Hole() {
  if (!holeRead_) {
    holeRead_ = true;
    holeComplete_ = StartsWith(line_, "SSS") && holeFields_.Split(line_, kHoleFields) &&
                    IsHoleTypeCode(holeFields_[3]);
    if (holeComplete_) hole_ = ReadHoleMark(holeFields_);
  }
  return holeComplete_ ? &hole_ : nullptr;
}

void PlotHoleRecord(SharedLine& line, LayerPassState& state) {
  const HoleMark* hole = line.Hole();
  if (hole == nullptr) return;
  state.env.canvas.BeginNet(0);  // an SSS hole is on no net
  DrawLayerHole(*hole, state.layer.padCode, state.env);
}

}  // namespace laytint
