#pragma once
// The hole pass after all layers: every pad/via hole and every SSS hole, or by layer.
#include <string>
#include <string_view>

#include "design/line_reader.h"
#include "plot/plot_env.h"
#include "util/progress.h"

namespace laytint {

// The hole pass fed the design's lines one at a time, from the first; it can share one read of
// the file with layer passes. Made, it writes the pass's colour.
class HolePass {
 public:
  // Every pad/via hole.
  explicit HolePass(PlotEnv& env, const PassStart& start = {});
  // Only pad/via holes on the first plotted layer (group "1" and its mask bit).
  HolePass(PlotEnv& env, std::string_view firstLayerGroup, std::string_view firstLayerMask,
           const PassStart& start = {});
  HolePass(const HolePass&) = delete;
  HolePass& operator=(const HolePass&) = delete;

  void Feed(std::string_view line);
  // "#RATS" has been seen: the pass takes no more lines.
  bool Done() const { return done_; }
  SectionState State() const { return {inData_, done_}; }

 private:
  PlotEnv& env_;
  bool byLayer_ = false;
  bool copperFirstLayer_ = false;
  std::string firstLayerMask_;
  bool inData_ = false;
  bool done_ = false;
};

// `design` freshly opened at its first line.
void PlotHoles(LineReader& design, PlotEnv& env, const ProgressFn& progress = {});
// Only pad/via holes on the first plotted layer (group "1" and its mask bit); all SSS holes.
void PlotHolesByLayer(LineReader& design, PlotEnv& env, std::string_view firstLayerGroup,
                      std::string_view firstLayerMask, const ProgressFn& progress = {});

}  // namespace laytint
