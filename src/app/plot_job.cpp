#include "app/plot_job.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/design_path.h"
#include "app/load_design.h"
#include "design/line_reader.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "pdf/pdf_document.h"
#include "plot/legend.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "plot/ruler.h"
#include "plot/title_block.h"
#include "svg/svg_document.h"
#include "util/errors.h"
#include "util/messages.h"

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

// What the passes of one plot draw with.
struct PassContext {
  const DesignInUse& design;
  const PlotOptions& options;
  Canvas& canvas;               // the page's
  ContentSegments* segments;    // null: every pass in order on `canvas`
  const ProgressFn& progress;
  NetsDrawn* netsDrawn;  // null: no key of net colours
};

// Every pass in order on the save's canvas, each reading the design afresh: the plain way,
// for canvases that offer no segments. The first layer's group and mask are kept for the
// holes-by-layer pass.
void DrawPassesInOrder(PassContext& ctx, const std::vector<std::string>& layers, bool holes) {
  const PlotOptions& options = ctx.options;
  const DesignSource designSource = ctx.design.Source();
  PlotEnv env{ctx.canvas, options, ctx.design.netColours, ctx.netsDrawn};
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
    if (options.holes == HoleMarks::All) {
      PlotHoles(design, env, progress.ForPass(pass));
    } else {
      PlotHolesByLayer(design, env, firstLayer.LayerGroup, firstLayer.LayerMask,
                       progress.ForPass(pass));
    }
    progress.PassDone(pass++, design.FileSize());
  }
}

// Every pass on a segment of its own, all fed from one read of the design, then placed.
void DrawPassesInOneRead(PassContext& ctx, const std::vector<std::string>& layers,
                         bool holes) {
  const PlotOptions& options = ctx.options;
  ContentSegments& segments = *ctx.segments;
  std::deque<PlotEnv> envs;
  std::deque<LayerPass> layerPasses;
  for (const std::string& layer : layers) {
    envs.push_back(PlotEnv{segments.Add(), options, ctx.design.netColours, ctx.netsDrawn});
    layerPasses.emplace_back(layer, envs.back());
  }
  std::optional<HolePass> holePass;
  if (holes) {
    envs.push_back(PlotEnv{segments.Add(), options, ctx.design.netColours, ctx.netsDrawn});
    if (options.holes == HoleMarks::All) {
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


namespace {

// A suffix names a file beside the design: it may not lead out of its folder.
bool IsNamePart(std::string_view suffix) {
  return suffix != "." && suffix != ".." && suffix.find('/') == std::string_view::npos &&
         suffix.find('\0') == std::string_view::npos;
}

std::string LeftOutMessage(const LeftOutTally& tally, const std::string& designPath) {
  return std::to_string(tally.records) + (tally.records == 1 ? " record" : " records") +
         " left out: a number it would write lies beyond what PDF readers take (the first at "
         "line " +
         std::to_string(tally.firstLine) + " of '" + designPath + "')";
}

std::unique_ptr<OutputDocument> MakeDocument(OutputFormat format, SaveFiles& files,
                                             const PageSetup& page, const CanvasStyle& style) {
  if (format == OutputFormat::Svg) return std::make_unique<SvgDocument>(files, page, style);
  return std::make_unique<PdfDocument>(files, page, style);
}

}  // namespace

bool IsValidSuffix(std::string_view suffix) { return IsNamePart(suffix); }

PlotOutcome RunPlotJob(const PlotJob& job) {
  PlotOutcome outcome;
  const PlotOptions& options = job.options;
  if (options.layers.empty()) {
    outcome.messages.emplace_back(kMessageNoLayer);
    return outcome;
  }
  // The suffix names the file (and goes into the title block).
  if (job.outputPath.empty() && !IsNamePart(options.nameSuffix)) {
    throw BadSuffixError(options.nameSuffix);
  }

  // Load, unless the caller has the design loaded.
  const auto step = [&job](JobStep started) {
    if (job.stepStarted) job.stepStarted(started);
  };
  std::optional<DesignInUse> loadedHere;
  if (job.loaded == nullptr) {
    step(JobStep::Load);
    loadedHere = LoadDesign(job.design, {}, job.progress);
  }
  const DesignInUse& design = job.loaded != nullptr ? *job.loaded : *loadedHere;
  const DesignSource source = design.Source();

  const PageSetup page = SetUpPage(design.extents, options.scale);
  outcome.outputPath =
      !job.outputPath.empty()
          ? job.outputPath
          : OutputPath(design.path, options.nameSuffix,
                       job.format == OutputFormat::Svg ? ".svg" : ".PDF");
  if (!source.bytes && IsSameFile(outcome.outputPath, source.path)) {
    throw OutputIsDesignError(outcome.outputPath, source.path);
  }
  if (!page.FitsReaders()) {
    throw PageTooLargeError(source.path, page.widthPt, page.heightPt, options.scale,
                            kMaxPageSidePt);
  }

  std::shared_ptr<const DensityGrid> density = job.density;
  if (options.densityMap && !density) {
    step(JobStep::Density);
    density = std::make_shared<const DensityGrid>(
        ComputeRatsDensity(source, design.extents, job.progress));
  }
  // A design that cannot be read fails the job before any file is made.
  { LineReader probe(source); }

  step(JobStep::Plot);
  // The last report stands for the final copy too, where the reports go on so that an
  // interrupt (a report that throws) is honoured until the output takes its name.
  std::uint64_t reportedDone = 0;
  std::uint64_t reportedTotal = 0;
  ProgressFn progress;
  if (job.progress) {
    progress = [&job, &reportedDone, &reportedTotal](std::uint64_t done, std::uint64_t total) {
      reportedDone = done;
      reportedTotal = total;
      job.progress(done, total);
    };
  }
  const std::function<void()> checkCancel = [&] {
    if (job.progress) job.progress(reportedDone, reportedTotal);
  };

  const CanvasStyle style{options.scale, options.mirror, options.Solid()};
  std::unique_ptr<SaveFiles> diskFiles;
  std::unique_ptr<OutputDocument> made;
  if (job.document == nullptr) {
    SaveFiles* files = job.files;
    if (files == nullptr) {
      diskFiles = std::make_unique<DiskSaveFiles>(design.path.DesignFolder, outcome.outputPath);
      files = diskFiles.get();
    }
    made = MakeDocument(job.format, *files, page, style);
  }
  OutputDocument* const document = job.document != nullptr ? job.document : made.get();
  Canvas& canvas = document->Page();
  LeftOutTally leftOut;
  canvas.CountLeftOutIn(leftOut);

  NetsDrawn netsDrawn;
  const bool netKey = options.legend && options.colouring == Colouring::NetColours;
  ContentSegments* const segments = job.drawInOrder ? nullptr : document->Segments();
  PassContext passes{design, options, canvas, segments, progress, netKey ? &netsDrawn : nullptr};
  const bool holes = options.holes != HoleMarks::None;
  if (passes.segments != nullptr) {
    DrawPassesInOneRead(passes, options.layers, holes);
  } else {
    DrawPassesInOrder(passes, options.layers, holes);
  }
  if (options.densityMap && density) {
    // One generator serves the whole map, so a seed reproduces every star.
    DensityRandom random(job.seed.value_or(ClockSeed()));
    DrawRatsDensity(*density, canvas, page, options.scale, options.mirror, random);
  }
  if (options.ruler) DrawRuler(canvas, page, options.scale);
  bool keyWithoutColours = false;
  if (options.legend) {
    switch (options.colouring) {
      case Colouring::LayerColours:
        DrawKey(canvas, LayerKeyRows(options.layers));
        break;
      case Colouring::NetColours:
        DrawKey(canvas, NetKeyRows(netsDrawn.Numbers(), design.netColours, design.netNames));
        break;
      case Colouring::Black:
        keyWithoutColours = true;
        break;
    }
  }
  if (options.titleBlock) {
    WriteTitleBlock(canvas, options.nameSuffix, options.mirror, options.scale, page.paperLabel);
  }
  outcome.messages = document->Finish(checkCancel);
  outcome.written = true;
  if (leftOut.records > 0) {
    outcome.recordsLeftOut = leftOut.records;
    outcome.firstLeftOutLine = leftOut.firstLine;
    outcome.messages.push_back(LeftOutMessage(leftOut, source.path));
  }
  if (keyWithoutColours) outcome.messages.emplace_back(kMessageKeyWithoutColours);
  return outcome;
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace laytint
