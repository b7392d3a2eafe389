#pragma once
#include <array>
#include <string_view>

#include "design/design_record.h"
#include "plot/plot_env.h"

namespace laytint {

// The SSS hole codes that every reader takes; SSS records with another code are skipped.
extern const std::array<std::string_view, 8> HoleTypeCodes;
bool IsHoleTypeCode(std::string_view code);

// An SSS offset or clearance: "0" -> 0; otherwise HexValue, and above 100000 the value
// 4294967295 (not 2^32) is subtracted.
double SignedHexValue(std::string_view field);

// The hole marks of one SSS record on the layer being plotted, by its pad code.
void DrawLayerHole(const DesignRecord& sss, std::string_view padCode, PlotEnv& env);

}  // namespace laytint
