#pragma once
// What the plotting and pad code draws with during one save.
#include "app/plot_settings.h"
#include "design/design_in_use.h"
#include "pdf/canvas.h"

namespace laytint {

struct PlotEnv {
  Canvas& canvas;
  const PlotSettings& settings;      // the save's own copy
  const NetColourNumbers& netColours;
};

}  // namespace laytint
