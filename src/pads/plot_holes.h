#pragma once
// The hole pass after all layers: every pad/via hole and every SSS hole, or by layer.
#include <string_view>

#include "design/line_reader.h"
#include "plot/plot_env.h"
#include "util/progress.h"

namespace laytint {

// `design` freshly opened at its first line.
void PlotHoles(LineReader& design, PlotEnv& env, const ProgressFn& progress = {});
// Only pad/via holes on the first plotted layer (group "1" and its mask bit); all SSS holes.
void PlotHolesByLayer(LineReader& design, PlotEnv& env, std::string_view firstLayerGroup,
                      std::string_view firstLayerMask, const ProgressFn& progress = {});

}  // namespace laytint
