#include "pads/plot_holes.h"

namespace laytint {
// Not built yet.
void PlotHoles(LineReader&, PlotEnv&, const ProgressFn&) {}
void PlotHolesByLayer(LineReader&, PlotEnv&, std::string_view, std::string_view, const ProgressFn&) {}
}  // namespace laytint
