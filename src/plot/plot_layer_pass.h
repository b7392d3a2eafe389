#pragma once
// One layer's pass over the design file: the records of currentLayer between "#DATA" and
// "#RATS" become drawing calls.
#include <string>
#include <string_view>

#include "design/line_reader.h"
#include "plot/layer_pass_handlers.h"
#include "plot/plot_env.h"
#include "util/progress.h"

namespace laytint {

// The layer's table entry as the pass used it; the save keeps the first layer's group and mask
// for the holes-by-layer pass.
struct LayerPassResult {
  std::string layerGroup;
  std::string layerMask;
  std::string padCode;
};

// The colour a layer's records are drawn in with layer colours (its table entry's palette
// colour; an unknown identifier takes the fallback entry's).
Colour LayerColour(std::string_view identifier);

// One layer's pass fed the design's lines one at a time, from the first; passes for many
// layers can share one read of the file.
class LayerPass {
 public:
  LayerPass(std::string_view currentLayer, PlotEnv& env, const PassStart& start = {});
  LayerPass(const LayerPass&) = delete;
  LayerPass& operator=(const LayerPass&) = delete;

  // The next line of the design. True when it was a record of the data section, the lines
  // progress is counted in.
  bool Feed(std::string_view line);
  // The same for a line shared by many passes: its `previousField2` must be field 2 of the
  // line fed before (of every line, whichever pass reads it).
  bool Feed(SharedLine& line);
  // "#RATS" has been seen: the pass takes no more lines.
  bool Done() const { return done_; }
  SectionState State() const { return {inData_, done_}; }
  const LayerPassResult& Result() const { return result_; }
  // Whether the pass draws VIA/PAD records, the only ones that read the line before.
  bool ShowsPads() const { return state_.padsShown; }
  // The layer's mask: a LINE or ARC record is drawn only when its field 5 is this text.
  std::string_view LayerMask() const { return state_.layer.layerMask; }
  // Whether a LINE or ARC record of another layer leaves the pass as it was, so that it need
  // not be fed: it does unless the pass brings its layer colour back before every record.
  bool SkipsOtherLayersLines() const { return !layerColours_; }

 private:
  LayerPassResult result_;
  LayerPassState state_;
  PreviousField2 previous_;  // for lines fed alone
  SharedLine own_;
  bool layerColours_;
  Colour layerColour_;
  bool inData_ = false;
  bool done_ = false;
};

// `design` is freshly opened, at its first line. `progress` is called every 1001 records.
LayerPassResult PlotLayerPass(std::string_view currentLayer, LineReader& design, PlotEnv& env,
                              const ProgressFn& progress = {});

}  // namespace laytint
