#include "app/plot_save.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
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

namespace {

// Every pass in order on the save's canvas, each reading the design afresh: the plain way,
// for canvases that offer no segments. The first layer's group and mask are kept for the
// holes-by-layer pass.
void DrawPassesInOrder(SaveBodyContext& ctx, const std::vector<std::string>& layers, bool holes) {
  const PlotSettings& settings = ctx.settings;
  const DesignSource designSource = ctx.design.Source();
  PlotEnv env{ctx.canvas, settings, ctx.design.netColours};
  const PassProgress progress(ctx.progress, layers.size() + (holes ? 1 : 0));
  std::size_t pass = 0;

  LayerPassResult firstLayer;
  for (const std::string& layer : layers) {
    LineReader design(designSource);
    LayerPassResult result = PlotLayerPass(layer, design, env, progress.ForPass(pass));
    if (pass == 0) firstLayer = std::move(result);
    progress.PassDone(pass++, design.FileSize());
  }

  if (holes) {
    LineReader design(designSource);
    if (settings.HoleMode == '1') {
      PlotHoles(design, env, progress.ForPass(pass));
    } else {
      PlotHolesByLayer(design, env, firstLayer.LayerGroup, firstLayer.LayerMask,
                       progress.ForPass(pass));
    }
    progress.PassDone(pass++, design.FileSize());
  }
}

// Every pass on a segment of its own, all fed from one read of the design, then placed.
void DrawPassesInOneRead(SaveBodyContext& ctx, const std::vector<std::string>& layers,
                         bool holes) {
  const PlotSettings& settings = ctx.settings;
  ContentSegments& segments = *ctx.segments;
  std::deque<PlotEnv> envs;
  std::deque<LayerPass> layerPasses;
  for (const std::string& layer : layers) {
    envs.push_back(PlotEnv{segments.Add(), settings, ctx.design.netColours});
    layerPasses.emplace_back(layer, envs.back());
  }
  std::optional<HolePass> holePass;
  if (holes) {
    envs.push_back(PlotEnv{segments.Add(), settings, ctx.design.netColours});
    if (settings.HoleMode == '1') {
      holePass.emplace(envs.back());
    } else {
      const LayerPassResult firstLayer =
          layerPasses.empty() ? LayerPassResult{} : layerPasses.front().Result();
      holePass.emplace(envs.back(), firstLayer.LayerGroup, firstLayer.LayerMask);
    }
  }

  std::vector<LayerPass*> active;
  bool padsShown = false;
  for (LayerPass& pass : layerPasses) {
    active.push_back(&pass);
    padsShown = padsShown || pass.ShowsPads();
  }
  LineReader design(ctx.design.Source());
  LeftOutTally& leftOut = ctx.canvas.LeftOut();
  std::string_view line;
  // What several passes read of a line is worked out once for all of them.
  SharedLine shared;
  PreviousField2 previous;
  int sinceYield = 0;
  while ((!active.empty() || (holePass && !holePass->Done())) && design.Next(line)) {
    shared.Set(line, previous.View());
    const std::uint64_t leftOutBefore = leftOut.drawingCalls;
    for (std::size_t i = 0; i < active.size();) {
      active[i]->Feed(shared);
      if (active[i]->Done()) {
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    if (holePass && !holePass->Done()) holePass->Feed(line);
    // A record counts once, however many passes leave it out.
    if (leftOut.drawingCalls != leftOutBefore) leftOut.NoteRecord(design.LineNumber());
    if (padsShown) previous.Take(line);
    if (++sinceYield >= kLinesPerYield) {
      sinceYield = 0;
      if (ctx.progress) ctx.progress(design.BytesConsumed(), design.FileSize());
    }
  }
  if (ctx.progress) ctx.progress(design.FileSize(), design.FileSize());
  segments.Place();
}

}  // namespace

SaveBody MakePlotBody(const DensityGrid* density, std::uint64_t seed) {
  return [density, seed](SaveBodyContext& ctx) {
    const PlotSettings& settings = ctx.settings;
    const std::vector<std::string> layers = SplitLayerList(settings.LayerList);
    const bool holes = settings.HoleMode == '1' || settings.HoleMode == '2';
    if (ctx.segments != nullptr) {
      DrawPassesInOneRead(ctx, layers, holes);
    } else {
      DrawPassesInOrder(ctx, layers, holes);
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
