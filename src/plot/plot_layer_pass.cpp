#include "plot/plot_layer_pass.h"

namespace laytint {
// Not built yet.
LayerPassResult PlotLayerPass(std::string_view, LineReader&, PlotEnv&, const ProgressFn&) { return {}; }
}  // namespace laytint
