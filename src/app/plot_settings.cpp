#include "app/plot_settings.h"

namespace laytint {
// Not built yet.
const std::array<std::string_view, 57> kLayerListOrder{};
bool IsSelectableLayer(std::string_view) { return false; }
void TakeSaveSettings(const WindowTicks&, PlotSettings&) {}
std::vector<std::string> SplitLayerList(std::string_view) { return {}; }
}  // namespace laytint
