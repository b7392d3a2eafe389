#include "plot/draw_pages.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/line_reader.h"
#include "plot/feed_passes.h"
#include "plot/ink_grid.h"
#include "plot/key_placement.h"
#include "plot/legend.h"
#include "plot/page_marks.h"
#include "plot/plot_env.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "plot/title_block.h"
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

// One page as the passes draw it.
struct PageDraw {
  const PagePlan& plan;
  Canvas& canvas;             // the page's
  ContentSegments* segments;  // null: every pass in order on `canvas`
  NetsDrawn* netsDrawn;       // the nets the page draws in their colours; null: not kept
  InkGrid* ink;               // what the page's drawing inks, for its key; null: not kept
  OutputDocument* document;   // see PageToDraw
};

// What the passes of one plot draw with.
struct PassContext {
  const DesignInUse& design;
  const DesignSource& source;  // the design's file, opened once for the whole save
  const PlotOptions& options;
  const ProgressFn& progress;
  bool holes;
  LeftOutTally& leftOut;
  const PageSetup& page;
};

// How the canvases map and stroke, for noting what they ink.
CanvasStyle InkStyle(const PlotOptions& options) {
  return {options.DrawingScale(), options.mirror, options.Solid()};
}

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
    InkCanvas inked(ctx.page, InkStyle(options), &page.canvas, page.ink);
    PlotEnv env{page.ink != nullptr ? inked : page.canvas, options, ctx.design.netColours,
                page.netsDrawn};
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
  // So is what each pass inks, where the page's key is placed.
  std::deque<InkGrid> passInk;
  std::deque<InkCanvas> inkCanvases;
  std::vector<std::pair<InkGrid*, InkGrid*>> inkToMerge;  // (page's, pass's)
  std::vector<FedPass> fed;
  // The pass's environment, and the segment it draws on (which the feed counts what is left
  // out on).
  const auto env = [&](const PageDraw& page, std::string_view group) {
    NetsDrawn* nets = nullptr;
    if (page.netsDrawn != nullptr) {
      nets = &passNets.emplace_back();
      netsToMerge.emplace_back(page.netsDrawn, nets);
    }
    Canvas& segment = page.segments->Add();
    segment.BeginGroup(group);
    Canvas* drawOn = &segment;
    if (page.ink != nullptr) {
      InkGrid& ink = passInk.emplace_back(ctx.page.widthPt, ctx.page.heightPt);
      inkToMerge.emplace_back(page.ink, &ink);
      drawOn = &inkCanvases.emplace_back(ctx.page, InkStyle(options), &segment, &ink);
    }
    return std::pair<PlotEnv&, Canvas*>(
        envs.emplace_back(PlotEnv{*drawOn, options, ctx.design.netColours, nets}), &segment);
  };
  for (const PageDraw& page : pages) {
    std::vector<const LayerPass*> firstCopies;  // of the page's layer passes
    for (const std::string& layer : page.plan.layers) {
      for (std::size_t r = 0; r < shape.Ranges(); ++r) {
        const auto [passEnv, segment] = env(page, layer);
        LayerPass& pass = layerPasses.emplace_back(layer, passEnv, shape.RangeStart(r, sections));
        if (r == 0) firstCopies.push_back(&pass);
        fed.push_back(FedPass{&pass, nullptr, segment, r});
      }
    }
    if (!ctx.holes) continue;
    const LayerPassResult group =
        firstCopies.empty() ? LayerPassResult{} : firstCopies[HoleLayerIndex(page.plan)]->Result();
    for (std::size_t r = 0; r < shape.Ranges(); ++r) {
      const auto [passEnv, segment] = env(page, kHolesGroup);
      const PassStart start = shape.RangeStart(r, sections);
      if (options.holes == HoleMarks::All) {
        holePasses.emplace_back(passEnv, start);
      } else {
        holePasses.emplace_back(passEnv, group.layerGroup, group.layerMask, start);
      }
      fed.push_back(FedPass{nullptr, &holePasses.back(), segment, r});
    }
  }
  FeedPasses(source, fed, ctx.leftOut, ctx.progress, shape);
  for (const auto& [page, pass] : netsToMerge) page->Merge(*pass);
  for (const auto& [page, pass] : inkToMerge) page->Merge(*pass);
  for (const PageDraw& page : pages) page.segments->Place(checkCancel);
}

// The density map, the scale bar, the key and the title block of one page, over its passes.
// Returns false for a key asked for on a plot in black.
bool DrawPageExtras(const PageDraw& page, const PageDrawing& drawing,
                    std::vector<std::string>& keyNotes) {
  const PlotOptions& options = *drawing.options;
  bool keyDrawn = true;
  // Where a key is placed, what the density map inks is noted with the passes' ink.
  const bool placing = page.ink != nullptr;
  const std::string& title = page.plan.name.empty() ? options.nameSuffix : page.plan.name;
  if (page.plan.densityMap && drawing.density != nullptr) {
    page.canvas.BeginGroup(kDensityGroup);
    InkCanvas inked(*drawing.page, InkStyle(options), &page.canvas, page.ink);
    DrawRatsDensity(*drawing.density, placing ? inked : page.canvas, *drawing.page,
                    options.DrawingScale(), options.mirror, *drawing.random);
  }
  page.canvas.BeginGroup(kPageMarksGroup);
  std::vector<KeyRow> rows;
  if (options.legend) {
    switch (options.colouring) {
      case Colouring::LayerColours:
        rows = LayerKeyRows(page.plan.layers);
        break;
      case Colouring::NetColours:
        rows = NetKeyRows(page.netsDrawn->Numbers(), drawing.design->netColours,
                          drawing.design->netNames);
        if (rows.empty()) keyNotes.push_back(KeyWithoutEntriesMessage(page.plan.name));
        break;
      case Colouring::Black:
        keyDrawn = false;
        break;
    }
  }
  PageMarks marks{drawing.page, InkStyle(options), options.scale, options.ruler, {}};
  if (options.titleBlock) {
    marks.titleBlock = [&](Canvas& canvas, const std::string& caption) {
      WriteTitleBlock(canvas, caption, options.mirror, options.scale, drawing.page->paperLabel);
    };
  }
  std::optional<PageKey> key;
  // A key is placed where the page's ink is kept: a key of colours.
  if (page.ink != nullptr) {
    const std::string& name = page.plan.name;
    key = PageKey{
        rows,
        page.ink,
        BoardOnPage(drawing.design->extents, *drawing.page, options.DrawingScale(), options.mirror),
        page.document,
        name,
        (name.empty() ? options.nameSuffix : name) + " key"};
  }
  std::string note = DrawPageMarks(page.canvas, marks, title, key ? &*key : nullptr);
  if (!note.empty()) keyNotes.push_back(std::move(note));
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
  // A key is placed where a key of colours is drawn.
  const bool keyPlaced = options.legend && options.colouring != Colouring::Black;
  std::deque<InkGrid> inks;  // each page's
  std::vector<PageDraw> pages;
  bool everyPageSegmented = !drawing.inOrder;
  for (const PageToDraw& page : pagesToDraw) {
    page.canvas->CountLeftOutIn(*drawing.leftOut);
    InkGrid* ink =
        keyPlaced ? &inks.emplace_back(drawing.page->widthPt, drawing.page->heightPt) : nullptr;
    pages.push_back(PageDraw{*page.plan, *page.canvas, page.segments,
                             netKey ? &netsDrawn.emplace_back() : nullptr, ink, page.document});
    everyPageSegmented = everyPageSegmented && page.segments != nullptr;
  }
  PassContext passes{
      *drawing.design,  *drawing.source, options, progress.Fn(), options.holes != HoleMarks::None,
      *drawing.leftOut, *drawing.page};
  if (everyPageSegmented) {
    DrawPassesInOneRead(passes, pages, drawing.threads, checkCancel);
  } else {
    DrawPassesInOrder(passes, pages);
  }
  for (const PageDraw& page : pages) {
    if (!DrawPageExtras(page, drawing, drawn.keyNotes)) drawn.keyWithoutColours = true;
  }
  return drawn;
}

}  // namespace laytint
