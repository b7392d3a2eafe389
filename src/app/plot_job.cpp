#include "app/plot_job.h"

#include <unistd.h>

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
#include "plot/feed_passes.h"
#include "plot/legend.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "plot/ruler.h"
#include "plot/title_block.h"
#include "svg/svg_document.h"
#include "util/errors.h"
#include "util/messages.h"
#include "util/utf8_text.h"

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

// One page as the passes draw it.
struct PageDraw {
  const PagePlan& plan;
  Canvas& canvas;             // the page's
  ContentSegments* segments;  // null: every pass in order on `canvas`
  NetsDrawn* netsDrawn;       // the nets the page draws in their colours; null: not kept
};

// What the passes of one plot draw with.
struct PassContext {
  const DesignInUse& design;
  const DesignSource& source;  // the design's file, opened once for the whole save
  const PlotOptions& options;
  const ProgressFn& progress;
  bool holes;
};

// The pass whose group and mask the holes-by-layer pass of a page takes: the page's own layer,
// else its first.
std::size_t HoleLayerIndex(const PagePlan& plan) {
  for (std::size_t i = 0; i < plan.layers.size(); ++i) {
    if (plan.layers[i] == plan.ownLayer) return i;
  }
  return 0;
}

// Every pass of every page in order on the page's canvas, each reading the design afresh: the
// plain way, for canvases that offer no segments.
void DrawPassesInOrder(PassContext& ctx, const std::vector<PageDraw>& pages) {
  const PlotOptions& options = ctx.options;
  const DesignSource& designSource = ctx.source;
  std::size_t passCount = 0;
  for (const PageDraw& page : pages) passCount += page.plan.layers.size() + (ctx.holes ? 1 : 0);
  const PassProgress progress(ctx.progress, passCount);
  std::size_t pass = 0;

  for (const PageDraw& page : pages) {
    PlotEnv env{page.canvas, options, ctx.design.netColours, page.netsDrawn};
    const std::size_t holeLayer = HoleLayerIndex(page.plan);
    LayerPassResult holeGroup;
    for (std::size_t i = 0; i < page.plan.layers.size(); ++i) {
      LineReader design(designSource);
      LayerPassResult result =
          PlotLayerPass(page.plan.layers[i], design, env, progress.ForPass(pass));
      if (i == holeLayer) holeGroup = std::move(result);
      progress.PassDone(pass++, design.FileSize());
    }
    if (ctx.holes) {
      LineReader design(designSource);
      if (options.holes == HoleMarks::All) {
        PlotHoles(design, env, progress.ForPass(pass));
      } else {
        PlotHolesByLayer(design, env, holeGroup.LayerGroup, holeGroup.LayerMask,
                         progress.ForPass(pass));
      }
      progress.PassDone(pass++, design.FileSize());
    }
  }
}

// Every pass of every page on a segment of its own (one for each range of the file the feed
// reads on a thread of its own), all fed from one read of the design, then placed, page by
// page.
void DrawPassesInOneRead(PassContext& ctx, const std::vector<PageDraw>& pages, unsigned threads) {
  const PlotOptions& options = ctx.options;
  const DesignSource& source = ctx.source;
  std::size_t passCount = 0;
  for (const PageDraw& page : pages) passCount += page.plan.layers.size() + (ctx.holes ? 1 : 0);
  // Where the sections lie is only known of the file as the load found it: one written since
  // (the window keeps a design loaded) is read from the top.
  // The stamp's size is the file's, as the feed will read it.
  const std::optional<FileStamp> stamp = StampOf(source);
  const SectionOffsets sections = ctx.design.sections.file && ctx.design.sections.file == stamp
                                      ? ctx.design.sections
                                      : SectionOffsets{};
  const FeedShape shape = ShapeFeed(threads, passCount, stamp ? stamp->size : 0, sections);

  std::deque<PlotEnv> envs;
  std::deque<LayerPass> layerPasses;
  std::deque<HolePass> holePasses;
  // Each pass notes the nets it draws on its own, so that no two threads note into one place;
  // the page's are put together once the passes are done.
  std::deque<NetsDrawn> passNets;
  std::vector<std::pair<NetsDrawn*, NetsDrawn*>> netsToMerge;  // (page's, pass's)
  std::vector<FedPass> fed;
  const auto env = [&](const PageDraw& page) -> PlotEnv& {
    NetsDrawn* nets = nullptr;
    if (page.netsDrawn != nullptr) {
      nets = &passNets.emplace_back();
      netsToMerge.emplace_back(page.netsDrawn, nets);
    }
    return envs.emplace_back(PlotEnv{page.segments->Add(), options, ctx.design.netColours, nets});
  };
  for (const PageDraw& page : pages) {
    std::vector<const LayerPass*> firstCopies;  // of the page's layer passes
    for (const std::string& layer : page.plan.layers) {
      for (std::size_t r = 0; r < shape.Ranges(); ++r) {
        PlotEnv& passEnv = env(page);
        LayerPass& pass = layerPasses.emplace_back(layer, passEnv, shape.RangeStart(r, sections));
        if (r == 0) firstCopies.push_back(&pass);
        fed.push_back(FedPass{&pass, nullptr, &passEnv.canvas, r});
      }
    }
    if (!ctx.holes) continue;
    const LayerPassResult group =
        firstCopies.empty() ? LayerPassResult{} : firstCopies[HoleLayerIndex(page.plan)]->Result();
    for (std::size_t r = 0; r < shape.Ranges(); ++r) {
      PlotEnv& passEnv = env(page);
      const PassStart start = shape.RangeStart(r, sections);
      if (options.holes == HoleMarks::All) {
        holePasses.emplace_back(passEnv, start);
      } else {
        holePasses.emplace_back(passEnv, group.LayerGroup, group.LayerMask, start);
      }
      fed.push_back(FedPass{nullptr, &holePasses.back(), &passEnv.canvas, r});
    }
  }
  FeedPasses(source, fed, pages.front().canvas.LeftOut(), ctx.progress, shape);
  for (const auto& [page, pass] : netsToMerge) page->Merge(*pass);
  for (const PageDraw& page : pages) page.segments->Place();
}

}  // namespace

namespace {

// A suffix names a file beside the design: it may not lead out of its folder.
bool IsNamePart(std::string_view suffix) {
  return suffix != "." && suffix != ".." && suffix.find('/') == std::string_view::npos &&
         suffix.find('\0') == std::string_view::npos;
}

// The file of one page of several: "_<page name>" before the extension of `outputPath`.
std::string PageOutputPath(const std::string& outputPath, const std::string& pageName) {
  const std::size_t slash = outputPath.rfind('/');
  std::size_t dot = outputPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    dot = outputPath.size();
  }
  return outputPath.substr(0, dot) + "_" + pageName + outputPath.substr(dot);
}

// What the output cannot take, refused before the design is read: for an SVG, a suffix that is
// no UTF-8 (its title block holds the suffix as text); for a descriptor, a terminal, and SVG
// pages in files of their own.
void RefuseWhatTheOutputCannotTake(const PlotJob& job) {
  if (job.format == OutputFormat::Svg && !IsUtf8(job.options.nameSuffix)) {
    throw SuffixNotUtf8Error(job.options.nameSuffix);
  }
  if (job.outputDescriptor < 0) return;
  if (job.format == OutputFormat::Svg && job.options.pages == Pages::PerLayer) {
    throw SeveralFilesToStandardOutputError();
  }
  if (::isatty(job.outputDescriptor) == 1) throw OutputIsTerminalError();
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
  RefuseWhatTheOutputCannotTake(job);

  // Load, unless the caller has the design loaded.
  const auto step = [&job](JobStep started) {
    if (job.stepStarted) job.stepStarted(started);
  };
  // The design's file is opened once: the load and every pass read that one file, and the
  // save draws what it held when opened, or fails.
  std::optional<DesignInUse> loadedHere;
  DesignSource source;
  if (job.loaded == nullptr) {
    step(JobStep::Load);
    source = job.design.Opened();
    loadedHere = LoadDesign(source, {}, job.progress);
  }
  const DesignInUse& design = job.loaded != nullptr ? *job.loaded : *loadedHere;
  // A design loaded before is read again as its file stands now (opened below).
  if (job.loaded != nullptr) source = design.Source();

  const PageSetup pageSetup = SetUpPage(design.extents, options.scale);
  const bool toDescriptor = job.outputDescriptor >= 0;
  outcome.outputPath = toDescriptor ? std::string(kStandardOutputName)
                       : !job.outputPath.empty()
                           ? job.outputPath
                           : OutputPath(design.path, options.nameSuffix,
                                        job.format == OutputFormat::Svg ? ".svg" : ".PDF");
  if (!toDescriptor && !source.bytes && IsSameFile(outcome.outputPath, source.path)) {
    throw OutputIsDesignError(outcome.outputPath, source.path);
  }
  if (!pageSetup.FitsReaders()) {
    throw PageTooLargeError(source.path, pageSetup.widthPt, pageSetup.heightPt, options.scale,
                            kMaxPageSidePt);
  }

  // A design that cannot be read fails the job before any file is made.
  source = source.Opened();
  std::shared_ptr<const DensityGrid> density = job.density;
  if (options.densityMap && !density) {
    step(JobStep::Density);
    density = std::make_shared<const DensityGrid>(
        ComputeRatsDensity(source, design.extents, job.progress));
  }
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
  const std::vector<PagePlan> plans = PlanPages(options);
  const bool perLayer = options.pages == Pages::PerLayer;
  // One random generator serves all density maps, so a seed reproduces every star.
  DensityRandom random(job.seed.value_or(ClockSeed()));
  LeftOutTally leftOut;

  const bool netKey = options.legend && options.colouring == Colouring::NetColours;
  bool keyWithoutColours = false;
  // Draws the pages of `document` (`first` onwards, `count` of them) and finishes it.
  const auto drawDocument = [&](OutputDocument& document, std::size_t first, std::size_t count) {
    std::vector<PageDraw> pages;
    std::deque<NetsDrawn> netsDrawn;  // each page's, for its key of net colours
    for (std::size_t i = 0; i < count; ++i) {
      Canvas& canvas = document.Page(i);
      canvas.CountLeftOutIn(leftOut);
      pages.push_back(PageDraw{plans[first + i], canvas,
                               job.drawInOrder ? nullptr : document.Segments(i),
                               netKey ? &netsDrawn.emplace_back() : nullptr});
    }
    PassContext passes{design, source, options, progress, options.holes != HoleMarks::None};
    if (pages.front().segments != nullptr) {
      DrawPassesInOneRead(passes, pages, job.threads);
    } else {
      DrawPassesInOrder(passes, pages);
    }
    for (const PageDraw& page : pages) {
      if (page.plan.densityMap && density) {
        DrawRatsDensity(*density, page.canvas, pageSetup, options.scale, options.mirror, random);
      }
      if (options.ruler) DrawRuler(page.canvas, pageSetup, options.scale);
      if (options.legend) {
        switch (options.colouring) {
          case Colouring::LayerColours:
            DrawKey(page.canvas, LayerKeyRows(page.plan.layers));
            break;
          case Colouring::NetColours:
            DrawKey(page.canvas,
                    NetKeyRows(page.netsDrawn->Numbers(), design.netColours, design.netNames));
            break;
          case Colouring::Black:
            keyWithoutColours = true;
            break;
        }
      }
      if (options.titleBlock) {
        WriteTitleBlock(page.canvas, page.plan.name.empty() ? options.nameSuffix : page.plan.name,
                        options.mirror, options.scale, pageSetup.paperLabel);
      }
    }
    // Every read of the design is done: what was drawn is of the file as it was opened, or
    // nothing is written.
    source.CheckUnchanged();
    const std::vector<std::string> messages = document.Finish(checkCancel);
    outcome.messages.insert(outcome.messages.end(), messages.begin(), messages.end());
  };

  // Where a document's files go: the caller's, the descriptor's, or the disk's (whose making
  // checks the output's name and refuses what may not be written).
  std::vector<std::unique_ptr<SaveFiles>> madeFiles;
  const auto filesFor = [&](const std::string& outputPath) -> SaveFiles& {
    if (job.files != nullptr) return *job.files;
    if (toDescriptor) {
      return *madeFiles.emplace_back(
          std::make_unique<StreamSaveFiles>(design.path.DesignFolder, job.outputDescriptor));
    }
    return *madeFiles.emplace_back(
        std::make_unique<DiskSaveFiles>(design.path.DesignFolder, outputPath));
  };

  if (job.document != nullptr) {
    drawDocument(*job.document, 0, std::min(plans.size(), job.document->PageCount()));
    outcome.outputPaths.push_back(outcome.outputPath);
  } else if (job.format == OutputFormat::Svg) {
    // SVG holds one page: a file for each, named after its page when there are several. Every
    // name is checked before the first page is drawn, and the files take their names together
    // once all are complete: a refusal, a failure or an interrupt on the way leaves every name
    // as it was.
    std::vector<SaveFiles*> pageFiles;
    for (const PagePlan& plan : plans) {
      const std::string path =
          perLayer ? PageOutputPath(outcome.outputPath, plan.name) : outcome.outputPath;
      if (!toDescriptor && !source.bytes && IsSameFile(path, source.path)) {
        throw OutputIsDesignError(path, source.path);
      }
      pageFiles.push_back(&filesFor(path));
      outcome.outputPaths.push_back(path);
    }
    JointCommit joint;
    std::vector<std::unique_ptr<SvgDocument>> documents;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      documents.push_back(
          std::make_unique<SvgDocument>(joint.Add(*pageFiles[i]), pageSetup, style));
      drawDocument(*documents.back(), i, 1);
    }
    joint.CommitAll();
    outcome.outputPath = outcome.outputPaths.front();
  } else {
    PdfLayout layout;
    layout.compress = job.compress;
    layout.threads = job.threads;
    for (const PagePlan& plan : plans) {
      if (perLayer) layout.pageNames.push_back(plan.name);
    }
    PdfDocument document(filesFor(outcome.outputPath), pageSetup, style, layout);
    drawDocument(document, 0, plans.size());
    outcome.outputPaths.push_back(outcome.outputPath);
  }
  outcome.written = true;
  if (leftOut.records > 0) {
    outcome.recordsLeftOut = leftOut.records;
    outcome.firstLeftOutLine = leftOut.firstLine;
    outcome.messages.push_back(RecordsLeftOutMessage(leftOut.records, leftOut.firstLine, source.path));
  }
  outcome.keyWithoutColours = keyWithoutColours;
  return outcome;
}

std::vector<PagePlan> PlanPages(const PlotOptions& options) {
  if (options.pages == Pages::Single) {
    return {PagePlan{"", options.layers, "", options.densityMap}};
  }
  const bool outline =
      std::find(options.layers.begin(), options.layers.end(), "OUTLB") != options.layers.end();
  std::vector<PagePlan> plans;
  bool densityPlaced = false;
  for (const std::string& layer : options.layers) {
    if (layer == "OUTLB") continue;
    PagePlan plan{layer,
                  outline ? InDrawingOrder(std::vector<std::string>{layer, "OUTLB"})
                          : std::vector<std::string>{layer},
                  layer, options.densityMap && layer == "RATSB"};
    densityPlaced = densityPlaced || plan.densityMap;
    plans.push_back(std::move(plan));
  }
  if (plans.empty() && outline) plans.push_back(PagePlan{"OUTLB", {"OUTLB"}, "OUTLB", false});
  if (options.densityMap && !densityPlaced) {
    plans.push_back(PagePlan{
        kDensityPageName, outline ? std::vector<std::string>{"OUTLB"} : std::vector<std::string>{},
        "", true});
  }
  return plans;
}

std::shared_ptr<const DensityGrid> ComputeDensity(const DesignInUse& design,
                                                  const ProgressFn& progress) {
  return std::make_shared<const DensityGrid>(
      ComputeRatsDensity(design.Source(), design.extents, progress));
}

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace laytint
