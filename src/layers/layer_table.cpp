#include "layers/layer_table.h"

namespace laytint {
// Not built yet.
const std::array<LayerEntry, 64>& LayerTable() { static const std::array<LayerEntry, 64> table{}; return table; }
LayerEntry LookupLayer(std::string_view) { return {"", "1", "80000000", "9", 0, 0}; }
int LayerNumberOf(std::string_view) { return 65; }
bool MaskBitSet(std::string_view, std::string_view) { return false; }
std::string_view HexDigitToBits(char) { return "0000"; }
std::string HexToDecimal(std::string_view) { return " 0"; }
double HexValue(std::string_view) { return 0; }
}  // namespace laytint
