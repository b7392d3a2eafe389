#pragma once
// One layer's pass over the design file: the records of CurrentLayer between "#DATA" and
// "#RATS" become drawing calls.
#include <string>
#include <string_view>

#include "design/line_reader.h"
#include "plot/plot_env.h"
#include "util/progress.h"

namespace laytint {

// The layer's table entry as the pass used it; the save keeps the first layer's group and mask
// for the holes-by-layer pass.
struct LayerPassResult {
  std::string LayerGroup;
  std::string LayerMask;
  std::string PadCode;
};

// `design` is freshly opened, at its first line. `progress` is called every 1001 records.
LayerPassResult PlotLayerPass(std::string_view CurrentLayer, LineReader& design, PlotEnv& env,
                              const ProgressFn& progress = {});

}  // namespace laytint
