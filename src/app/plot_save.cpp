#include "app/plot_save.h"

#include <chrono>
#include <string>
#include <vector>

#include "design/line_reader.h"
#include "pads/plot_holes.h"
#include "plot/plot_env.h"
#include "plot/plot_layer_pass.h"

namespace laytint {

namespace {

// Reports the progress of one pass over the design as part of all the passes of the save.
class PassProgress {
 public:
  PassProgress(const ProgressFn& overall, std::size_t passes)
      : overall_(overall), passes_(passes) {}

  ProgressFn ForPass(std::size_t pass) const {
    if (!overall_) return {};
    return [this, pass](std::uint64_t done, std::uint64_t total) {
      overall_(pass * total + done, passes_ * total);
    };
  }
  void PassDone(std::size_t pass, std::uint64_t fileSize) const {
    if (overall_) overall_((pass + 1) * fileSize, passes_ * fileSize);
  }

 private:
  const ProgressFn& overall_;
  std::size_t passes_;
};

}  // namespace

SaveBody MakePlotBody(const DensityGrid* density, std::uint64_t seed) {
  return [density, seed](SaveBodyContext& ctx) {
    const PlotSettings& settings = ctx.settings;
    const std::string& designPath = ctx.design.path.DesignPath;
    PlotEnv env{ctx.canvas, settings, ctx.design.netColours};

    const std::vector<std::string> layers = SplitLayerList(settings.LayerList);
    const bool holes = settings.HoleMode == '1' || settings.HoleMode == '2';
    const PassProgress progress(ctx.progress, layers.size() + (holes ? 1 : 0));
    std::size_t pass = 0;

    // Each layer reads the design afresh; the first layer's group and mask are kept for the
    // holes-by-layer pass.
    LayerPassResult firstLayer;
    for (const std::string& layer : layers) {
      LineReader design(designPath);
      LayerPassResult result = PlotLayerPass(layer, design, env, progress.ForPass(pass));
      if (pass == 0) firstLayer = std::move(result);
      progress.PassDone(pass++, design.FileSize());
    }

    if (holes) {
      LineReader design(designPath);
      if (settings.HoleMode == '1') {
        PlotHoles(design, env, progress.ForPass(pass));
      } else {
        PlotHolesByLayer(design, env, firstLayer.LayerGroup, firstLayer.LayerMask,
                         progress.ForPass(pass));
      }
      progress.PassDone(pass++, design.FileSize());
    }

    if (settings.RATMITUDOBTN && density != nullptr) {
      // One generator serves the whole map, so a seed reproduces every star.
      DensityRandom random(seed);
      DrawRatsDensity(*density, ctx.canvas, ctx.page, settings.BAIRITU, settings.OPT2, random);
    }
  };
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace laytint
