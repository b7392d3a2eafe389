#include "plot/layer_hole.h"

namespace laytint {
// Not built yet.
const std::array<std::string_view, 8> HoleTypeCodes{};
bool IsHoleTypeCode(std::string_view) { return false; }
double SignedHexValue(std::string_view) { return 0; }
void DrawLayerHole(const DesignRecord&, std::string_view, PlotEnv&) {}
}  // namespace laytint
