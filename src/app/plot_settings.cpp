#include "app/plot_settings.h"

#include <algorithm>

namespace laytint {

// The rows of the layer table in their order, less ERRUA, OPT2, OPT3, OPT4, ERRLB, OPT2B and
// OPT3B, which no box selects. Later layers paint over earlier ones.
const std::array<std::string_view, 57> kLayerListOrder{
    "TOP1",    "TOP2",    "TOP3",   "TOP4",   "TOP5",   "TOP6",   "TOP7",    "TOP8",    "TOP9",
    "TOP10",   "TOP11",   "TOP12",  "TOP13",  "TOP14",  "VDD1",   "VDD2",    "BOT1",    "BOT2",
    "BOT3",    "BOT4",    "BOT5",   "BOT6",   "BOT7",   "BOT8",   "BOT9",    "BOT10",   "BOT11",
    "BOT12",   "BOT13",   "BOT14",  "GND1",   "GND2",   "SILK1A", "SILK2A",  "REGISTA", "SIZEUA",
    "JP1A",    "STOPUA",  "DATAA",  "WORK1A", "WORK2A", "P角度A", "METALUA", "HOLEA",   "SILK1B",
    "SILK2B",  "REGISTB", "SIZELB", "JP1B",   "STOPLB", "OUTLB",  "WORK1B",  "WORK2B",  "WORK3B",
    "METALLB", "HCMTB",   "RATSB",
};

bool IsSelectableLayer(std::string_view identifier) {
  return std::find(kLayerListOrder.begin(), kLayerListOrder.end(), identifier) !=
         kLayerListOrder.end();
}

void TakeSaveSettings(const WindowTicks& ticks, PlotSettings& settings) {
  // The fixed order decides, not the order in which the boxes were ticked.
  settings.LayerList.clear();
  for (const std::string_view identifier : kLayerListOrder) {
    if (ticks.layers.find(identifier) != ticks.layers.end()) {
      settings.LayerList += identifier;
      settings.LayerList += ' ';
    }
  }
  settings.OPT1 = ticks.OPT1;
  settings.OPT2 = ticks.OPT2;
  settings.OPT3 = ticks.OPT3;
  settings.HoleMode = ticks.OPT4 ? '1' : '0';
  if (ticks.NCIVH) settings.HoleMode = '2';  // holes by layer win over plain holes
  settings.LAYER_Check = ticks.LAYER_Check;
}

// The layer loop of a save ends at the empty element after the last space.
std::vector<std::string> SplitLayerList(std::string_view layerList) {
  std::vector<std::string> identifiers;
  while (!layerList.empty()) {
    const std::size_t space = layerList.find(' ');
    const std::string_view identifier = layerList.substr(0, space);
    if (identifier.empty()) break;
    identifiers.emplace_back(identifier);
    if (space == std::string_view::npos) break;
    layerList.remove_prefix(space + 1);
  }
  return identifiers;
}

}  // namespace laytint
