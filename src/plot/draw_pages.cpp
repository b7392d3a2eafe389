#include "plot/draw_pages.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/line_reader.h"
#include "plot/feed_passes.h"
#include "plot/legend.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "plot/ruler.h"
#include "plot/title_block.h"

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
  LeftOutTally& leftOut;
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
      page.canvas.BeginGroup(page.plan.layers[i]);
      LayerPassResult result =
          PlotLayerPass(page.plan.layers[i], design, env, progress.ForPass(pass));
      if (i == holeLayer) holeGroup = std::move(result);
      progress.PassDone(pass++, design.FileSize());
    }
    if (ctx.holes) {
      LineReader design(designSource);
      page.canvas.BeginGroup(kHolesGroup);
      if (options.holes == HoleMarks::All) {
        PlotHoles(design, env, progress.ForPass(pass));
      } else {
        PlotHolesByLayer(design, env, holeGroup.layerGroup, holeGroup.layerMask,
                         progress.ForPass(pass));
      }
      progress.PassDone(pass++, design.FileSize());
    }
  }
}

// Every pass of every page on a segment of its own (one for each range of the file the feed
// reads on a thread of its own), all fed from one read of the design, then placed, page by
// page.
void DrawPassesInOneRead(PassContext& ctx, const std::vector<PageDraw>& pages, unsigned threads,
                         const std::function<void()>& checkCancel) {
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
  const auto env = [&](const PageDraw& page, std::string_view group) -> PlotEnv& {
    NetsDrawn* nets = nullptr;
    if (page.netsDrawn != nullptr) {
      nets = &passNets.emplace_back();
      netsToMerge.emplace_back(page.netsDrawn, nets);
    }
    Canvas& segment = page.segments->Add();
    segment.BeginGroup(group);
    return envs.emplace_back(PlotEnv{segment, options, ctx.design.netColours, nets});
  };
  for (const PageDraw& page : pages) {
    std::vector<const LayerPass*> firstCopies;  // of the page's layer passes
    for (const std::string& layer : page.plan.layers) {
      for (std::size_t r = 0; r < shape.Ranges(); ++r) {
        PlotEnv& passEnv = env(page, layer);
        LayerPass& pass = layerPasses.emplace_back(layer, passEnv, shape.RangeStart(r, sections));
        if (r == 0) firstCopies.push_back(&pass);
        fed.push_back(FedPass{&pass, nullptr, &passEnv.canvas, r});
      }
    }
    if (!ctx.holes) continue;
    const LayerPassResult group =
        firstCopies.empty() ? LayerPassResult{} : firstCopies[HoleLayerIndex(page.plan)]->Result();
    for (std::size_t r = 0; r < shape.Ranges(); ++r) {
      PlotEnv& passEnv = env(page, kHolesGroup);
      const PassStart start = shape.RangeStart(r, sections);
      if (options.holes == HoleMarks::All) {
        holePasses.emplace_back(passEnv, start);
      } else {
        holePasses.emplace_back(passEnv, group.layerGroup, group.layerMask, start);
      }
      fed.push_back(FedPass{nullptr, &holePasses.back(), &passEnv.canvas, r});
    }
  }
  FeedPasses(source, fed, ctx.leftOut, ctx.progress, shape);
  for (const auto& [page, pass] : netsToMerge) page->Merge(*pass);
  for (const PageDraw& page : pages) page.segments->Place(checkCancel);
}

// The density map, the scale bar, the key and the title block of one page, over its passes.
// Returns false for a key asked for on a plot in black.
bool DrawPageExtras(const PageDraw& page, const PageDrawing& drawing) {
  const PlotOptions& options = *drawing.options;
  bool keyDrawn = true;
  if (page.plan.densityMap && drawing.density != nullptr) {
    page.canvas.BeginGroup(kDensityGroup);
    DrawRatsDensity(*drawing.density, page.canvas, *drawing.page, options.DrawingScale(),
                    options.mirror, *drawing.random);
  }
  page.canvas.BeginGroup(kPageMarksGroup);
  if (options.ruler) {
    DrawRuler(page.canvas, *drawing.page, options.DrawingScale(), options.scale);
  }
  if (options.legend) {
    switch (options.colouring) {
      case Colouring::LayerColours:
        DrawKey(page.canvas, LayerKeyRows(page.plan.layers));
        break;
      case Colouring::NetColours:
        DrawKey(page.canvas, NetKeyRows(page.netsDrawn->Numbers(), drawing.design->netColours,
                                        drawing.design->netNames));
        break;
      case Colouring::Black:
        keyDrawn = false;
        break;
    }
  }
  if (options.titleBlock) {
    WriteTitleBlock(page.canvas, page.plan.name.empty() ? options.nameSuffix : page.plan.name,
                    options.mirror, options.scale, drawing.page->paperLabel);
  }
  return keyDrawn;
}

}  // namespace

DrawnPages DrawPages(const std::vector<PageToDraw>& pagesToDraw, const PageDrawing& drawing) {
  DrawnPages drawn;
  if (pagesToDraw.empty()) return drawn;
  const PlotOptions& options = *drawing.options;
  // The last report stands for the copying of segments too, where the reports go on so that an
  // interrupt (a report that throws) is heard.
  const RepeatableProgress progress(drawing.progress);
  const std::function<void()> checkCancel = progress.AgainFn();

  const bool netKey = options.legend && options.colouring == Colouring::NetColours;
  std::deque<NetsDrawn> netsDrawn;  // each page's, for its key of net colours
  std::vector<PageDraw> pages;
  bool everyPageSegmented = !drawing.inOrder;
  for (const PageToDraw& page : pagesToDraw) {
    page.canvas->CountLeftOutIn(*drawing.leftOut);
    pages.push_back(PageDraw{*page.plan, *page.canvas, page.segments,
                             netKey ? &netsDrawn.emplace_back() : nullptr});
    everyPageSegmented = everyPageSegmented && page.segments != nullptr;
  }
  PassContext passes{*drawing.design, *drawing.source, options, progress.Fn(),
                     options.holes != HoleMarks::None, *drawing.leftOut};
  if (everyPageSegmented) {
    DrawPassesInOneRead(passes, pages, drawing.threads, checkCancel);
  } else {
    DrawPassesInOrder(passes, pages);
  }
  for (const PageDraw& page : pages) {
    if (!DrawPageExtras(page, drawing)) drawn.keyWithoutColours = true;
  }
  return drawn;
}

}  // namespace laytint
