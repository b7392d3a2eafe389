#include "diff/diff_drawing.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>

#include "diff/change_list.h"
#include "diff/change_markers.h"
#include "diff/class_canvas.h"
#include "diff/diff_report.h"
#include "diff/drawn_elements.h"
#include "diff/record_feed.h"
#include "diff/summary_page.h"
#include "draw/page_setup.h"
#include "output/output_documents.h"
#include "plot/ink_grid.h"
#include "plot/key_placement.h"
#include "plot/legend.h"
#include "plot/page_marks.h"
#include "plot/title_block.h"
#include "util/cp932.h"
#include "util/errors.h"
#include "util/ranges_in_order.h"
#include "util/units.h"

namespace laytint {

namespace {

constexpr const char* kSummaryPageName = "summary";
constexpr const char* kSinglePageName = "layers";
// The viewer's group of the outline that frames the drawing.
constexpr const char* kFrameGroup = "frame";
// The viewer's group of the rings around the changes (see ChangeMarkers).
constexpr const char* kMarkersGroup = "markers";
constexpr std::string_view kOutlineLayer = "OUTLB";
// The outline framing every page, darker than what stayed.
constexpr Colour kFrameColour{0.45, 0.45, 0.45};
// The line along a removed drawing's edge, drawn over what was added: a fine pen's line on
// paper (0.1 mm), thin beside a track or a hole, and a quarter of a thinner drawing's width at
// most (see ClassCanvas).
constexpr double kRemovedEdgePt = 0.3;

// The union of both designs' extents, the old one moved by the offset.
DesignExtents UnionExtents(const DesignExtents& old, const DesignExtents& now,
                           const DesignOffset& offset) {
  const double dx = static_cast<double>(offset.dx);
  const double dy = static_cast<double>(offset.dy);
  return DesignExtents{std::min(old.minX + dx, now.minX), std::max(old.maxX + dx, now.maxX),
                       std::min(old.minY + dy, now.minY), std::max(old.maxY + dy, now.maxY)};
}

DesignLabel Label(const std::string& name, const DesignSource& source) {
  DesignLabel label{name, "", ""};
  if (const auto stamp = StampOf(source)) {
    label.size = std::to_string(stamp->size) + " bytes";
    const std::time_t seconds = static_cast<std::time_t>(stamp->modifiedNs / 1000000000);
    std::tm utc{};
    char text[32];
    if (gmtime_r(&seconds, &utc) != nullptr &&
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) > 0) {
      label.stamp = text;
    }
  }
  return label;
}

// The file name of a path, for the title block.
std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The classes of the comparison's elements, in the key's order, with the key's text. The
// viewer's groups of each end in its name (ElementClassName), as the change list calls it.
struct ClassKey {
  ElementClass elementClass;
  const char* keyText;
};
constexpr std::array<ClassKey, 4> kClassKeys{{
    {ElementClass::Unchanged, "unchanged"},
    {ElementClass::Removed, "removed (old only)"},
    {ElementClass::Added, "added (new only)"},
    {ElementClass::Reassigned, "on another net"},
}};

// What the viewer's page of a comparison tells beside its drawing; its clusters ringed by
// `markers`.
HtmlDiffFacts ViewerDiffFacts(const DiffOutcome& outcome, const DiffPalette& palette,
                              const DiffSummary& summary, const ChangeMarkers& markers) {
  HtmlDiffFacts facts;
  facts.oldDesign = BaseName(outcome.oldDesign.path.designPath);
  facts.newDesign = BaseName(outcome.newDesign.path.designPath);
  facts.offsetMm[0] = static_cast<double>(outcome.offset.dx) / kDesignUnitsPerMm;
  facts.offsetMm[1] = static_cast<double>(outcome.offset.dy) / kDesignUnitsPerMm;
  const std::vector<ChangeCounts>& passes = outcome.comparison.passes;
  for (std::size_t pass = 0; pass < passes.size() && pass < outcome.passNames.size(); ++pass) {
    const ChangeCounts& counts = passes[pass];
    if (counts.Empty()) continue;
    facts.layers.push_back(HtmlDiffLayer{outcome.passNames[pass], counts.added, counts.removed,
                                         counts.reassigned, counts.unchanged});
  }
  for (const ClassKey& key : kClassKeys) {
    facts.classes.push_back(HtmlDiffClass{ElementClassName(key.elementClass),
                                          palette.Of(key.elementClass), key.keyText});
  }
  for (std::size_t c = 0; c < outcome.changes.size(); ++c) {
    const ChangeCluster& cluster = outcome.changes[c];
    const MarkerRing ring = markers.RingOf(cluster);
    facts.clusters.push_back(HtmlDiffCluster{c + 1, outcome.passNames[cluster.pass],
                                             ElementClassName(cluster.elementClass),
                                             cluster.elements, ClusterNets(summary, cluster),
                                             markers.CentreOf(ring), markers.RadiusPt(ring)});
  }
  return facts;
}

}  // namespace

CanvasStyle ComparedStyle(const DiffDrawing& drawing) {
  return CanvasStyle{drawing.options.DrawingScale(), drawing.options.mirror, true};
}

std::vector<std::string> DiffPageFiles(const DiffDrawing& drawing, const std::string& outputPath,
                                       const std::vector<std::string>& passNames) {
  if (drawing.format != OutputFormat::Svg) return {outputPath};
  std::vector<std::string> paths{PageOutputPath(outputPath, kSummaryPageName)};
  if (drawing.options.pages == Pages::PerLayer) {
    for (const std::string& pass : passNames) paths.push_back(PageOutputPath(outputPath, pass));
  } else {
    paths.push_back(PageOutputPath(outputPath, kSinglePageName));
  }
  return paths;
}

std::vector<std::string> DrawDiff(const DiffDrawing& drawing, const std::string& outputPath,
                                  SaveFiles* files, const DiffOutcome& outcome,
                                  const DesignSource& oldSource, const DesignSource& newSource,
                                  EmbeddedFont* font, const ProgressFn& progress,
                                  JointCommit& commit, std::vector<std::string>& notes) {
  const ElementComparison& comparison = outcome.comparison;
  const std::vector<std::string>& passNames = outcome.passNames;
  // The pages are drawn as a plot's, solid; the mapping is the scale asked for, made true to
  // the millimetre when asked (the captions tell the scale asked for).
  PlotOptions options = drawing.options;
  options.display = Display::Solid;
  options.pages = Pages::PerLayer;  // bookmarks name the pages
  options.nameSuffix = kDiffSuffix;
  const double drawingScale = options.DrawingScale();
  const DesignExtents extents =
      UnionExtents(outcome.oldDesign.extents, outcome.newDesign.extents, outcome.offset);
  const PageSetup page = SetUpPage(extents, drawingScale);
  if (!page.FitsReaders()) {
    throw PageTooLargeError(outcome.newDesign.path.designPath, page.widthPt, page.heightPt,
                            options.scale, kMaxPageSidePt);
  }
  if (files == nullptr && !outcome.oldDesign.inMemory &&
      IsSameFile(outputPath, outcome.oldDesign.path.designPath)) {
    throw OutputIsDesignError(outputPath, outcome.oldDesign.path.designPath);
  }

  // The pages: the summary, then each changed pass (or every pass on one page). The viewer's
  // one page holds every pass, and its panel the summary.
  const bool viewer = drawing.format == OutputFormat::Html;
  std::vector<PagePlan> plans;
  std::vector<std::vector<std::uint32_t>> pagePasses;
  if (!viewer) {
    plans.push_back(PagePlan{kSummaryPageName, {}, "", false});
    pagePasses.emplace_back();
  }
  if (drawing.options.pages == Pages::PerLayer && !viewer) {
    for (std::uint32_t pass = 0; pass < passNames.size(); ++pass) {
      if (pass >= comparison.passes.size() || !comparison.passes[pass].Changed()) continue;
      plans.push_back(PagePlan{passNames[pass], {passNames[pass]}, passNames[pass], false});
      pagePasses.push_back({pass});
    }
  } else {
    plans.push_back(PagePlan{kSinglePageName, {}, "", false});
    pagePasses.emplace_back();
    for (std::uint32_t pass = 0; pass < passNames.size(); ++pass) {
      plans.back().layers.push_back(passNames[pass]);
      pagePasses.back().push_back(pass);
    }
  }

  const DiffPalette palette =
      drawing.colourBlind ? ColourBlindDiffPalette() : StandardDiffPalette();
  const DiffSummary summary{
      FileNameToUtf8(BaseName(outcome.oldDesign.path.designPath)),
      FileNameToUtf8(BaseName(outcome.newDesign.path.designPath)),
      passNames,
      &comparison,
      outcome.offset,
      NetLabels(comparison, outcome.oldDesign.netNames, outcome.newDesign.netNames),
      outcome.renames,
      outcome.changes};
  // The rings, mapped as the pages are drawn.
  const ChangeMarkers markers(page, CanvasStyle{drawingScale, options.mirror, true}, palette);
  // The viewer's header names both designs.
  HtmlFacts viewerFacts;
  if (viewer) {
    viewerFacts = ViewerFactsOf(options, page, outcome.newDesign, newSource);
    HtmlDiffFacts facts = ViewerDiffFacts(outcome, palette, summary, markers);
    viewerFacts.design = FileNameToUtf8(facts.oldDesign) + " → " + FileNameToUtf8(facts.newDesign);
    // Both designs' lands and arcs, for a click to tell a pad from a via; the old design's
    // moved as its drawing is.
    viewerFacts.records = {ViewerRecordSource{&oldSource, static_cast<double>(outcome.offset.dx),
                                              static_cast<double>(outcome.offset.dy)},
                           ViewerRecordSource{&newSource}};
    facts.boardPt = BoardOnPage(extents, page, drawingScale, options.mirror);
    viewerFacts.boardPt = facts.boardPt;
    viewerFacts.diff = std::move(facts);
  }
  // The documents, as a plot's: every name checked before the first file is made.
  DocumentRequest request;
  request.format = drawing.format;
  request.path = outputPath;
  request.namedPages = true;  // bookmarks name the pages
  request.compress = drawing.compress;
  request.font = font;
  request.fontWhereNeeded = true;
  request.style = CanvasStyle{drawingScale, options.mirror, options.Solid()};
  request.viewer = &viewerFacts;
  request.files = files;
  request.workFolder = outcome.newDesign.path.designFolder;
  request.design = &newSource;
  request.commit = &commit;
  OutputDocuments outputs(request, plans, page);
  const std::vector<PageToDraw>& pages = outputs.Pages();
  const std::size_t firstDrawn = viewer ? 0 : 1;  // the pages after the summary

  if (!viewer) {
    DrawSummaryPage(*pages[0].canvas, page, summary,
                    Label(outcome.oldDesign.path.designPath, oldSource),
                    Label(outcome.newDesign.path.designPath, newSource));
  }

  // Every page's passes on segments of their own, both designs each read once.
  // A net only renamed is drawn as it stayed, as it is counted.
  ElementClassifier oldClasses(comparison.oldChanged, true, outcome.offset);
  oldClasses.TakeRenamedNets(RenamedNets(outcome.renames, true));
  ElementClassifier newClasses(comparison.newChanged, false, outcome.offset);
  newClasses.TakeRenamedNets(RenamedNets(outcome.renames, false));
  std::deque<std::unique_ptr<ElementCanvas>> canvases;
  std::vector<RecordPass> oldPasses;
  std::vector<RecordPass> newPasses;
  const CanvasStyle checkStyle = ComparedStyle(drawing);
  const auto addPass = [&](const DesignInUse& design, std::vector<RecordPass>& to,
                           std::unique_ptr<ElementCanvas> canvas, std::uint32_t pass,
                           std::string_view layer) {
    ElementCanvas& drawn = *canvases.emplace_back(std::move(canvas));
    // The records the comparison left out are left out here alike.
    drawn.CheckWrittenOn(CheckedPage(design, checkStyle), checkStyle);
    to.push_back(RecordPass{layer, &drawn, pass});
  };
  // A segment of page p; in the viewer, a group of its own. What it inks is noted, for the
  // page's key to keep clear of (each segment on a grid of its own: the two designs are read
  // on threads of their own).
  const CanvasStyle inkStyle{drawingScale, options.mirror, true};
  std::deque<InkGrid> pageInk;
  for (std::size_t p = 0; p < pages.size(); ++p) pageInk.emplace_back(page.widthPt, page.heightPt);
  std::deque<InkGrid> segmentInk;
  std::deque<InkCanvas> inkCanvases;
  std::vector<std::pair<InkGrid*, InkGrid*>> inkToMerge;  // (page's, segment's)
  const auto segment = [&](std::size_t p, const std::string& group) -> Canvas& {
    Canvas& canvas = pages[p].segments->Add();
    if (viewer) canvas.BeginGroup(group);
    InkGrid& ink = segmentInk.emplace_back(page.widthPt, page.heightPt);
    inkToMerge.emplace_back(&pageInk[p], &ink);
    return inkCanvases.emplace_back(page, inkStyle, &canvas, &ink);
  };
  // The removed drawing's edge, as thin on the page whatever the scale.
  const double edgeWidth = kRemovedEdgePt * kDesignUnitsPerMm / (kPointsPerMm * drawingScale);
  for (std::size_t p = firstDrawn; p < pages.size(); ++p) {
    // The new outline frames the page, under the changes.
    addPass(outcome.newDesign, newPasses,
            std::make_unique<OneColourCanvas>(segment(p, kFrameGroup), kFrameColour), 0,
            kOutlineLayer);
    // Each tier of every pass of the page over the tier below it (see DiffTier), a segment of
    // each pass on each; in the viewer, a group of its own, named after the class it holds.
    std::vector<TierCanvases> passTiers(pagePasses[p].size());
    for (std::size_t tier = 0; tier < kDiffTierCount; ++tier) {
      for (std::size_t i = 0; i < pagePasses[p].size(); ++i) {
        const ElementClass elementClass = TierClass(static_cast<DiffTier>(tier));
        passTiers[i][tier] =
            &segment(p, viewer ? passNames[pagePasses[p][i]] + "/" + ElementClassName(elementClass)
                               : std::string());
      }
    }
    // Over everything of the page, a ring around each change of its passes, numbered as the
    // change list numbers it.
    std::vector<MarkedCluster> marked;
    for (std::size_t c = 0; c < outcome.changes.size(); ++c) {
      const ChangeCluster& cluster = outcome.changes[c];
      if (std::find(pagePasses[p].begin(), pagePasses[p].end(), cluster.pass) !=
          pagePasses[p].end()) {
        marked.push_back(MarkedCluster{c + 1, &cluster});
      }
    }
    if (!marked.empty()) markers.Draw(segment(p, kMarkersGroup), marked);
    for (std::size_t i = 0; i < pagePasses[p].size(); ++i) {
      const std::uint32_t pass = pagePasses[p][i];
      const std::string_view layer =
          passNames[pass] == kHolesPassName ? std::string_view() : passNames[pass];
      addPass(outcome.newDesign, newPasses,
              std::make_unique<ClassCanvas>(passTiers[i], newClasses, palette, false,
                                            outcome.offset, edgeWidth),
              pass, layer);
      addPass(outcome.oldDesign, oldPasses,
              std::make_unique<ClassCanvas>(passTiers[i], oldClasses, palette, true, outcome.offset,
                                            edgeWidth),
              pass, layer);
    }
  }
  const DesignInUse* designs[2] = {&outcome.oldDesign, &outcome.newDesign};
  const DesignSource* sources[2] = {&oldSource, &newSource};
  const std::vector<RecordPass>* fed[2] = {&oldPasses, &newPasses};
  std::uint64_t total = 0;
  for (const DesignSource* source : sources) {
    if (const auto stamp = StampOf(*source)) total += stamp->size;
  }
  RangesInOrder ranges(2, progress, total);
  const std::vector<std::exception_ptr> failures = ranges.Run([&](std::size_t range) {
    FeedRecords(*designs[range], *sources[range], *fed[range],
                [&ranges, range](std::uint64_t done) { ranges.Report(range, done); });
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }

  std::vector<KeyRow> key;
  for (const ClassKey& row : kClassKeys) {
    key.push_back(KeyRow{palette.Of(row.elementClass), row.keyText});
  }
  for (const auto& [pageGrid, segmentGrid] : inkToMerge) pageGrid->Merge(*segmentGrid);
  const std::string designs2 = summary.oldName + " -> " + summary.newName;
  const PageMarks marks{&page, inkStyle, options.scale, options.ruler,
                        [&](Canvas& canvas, const std::string& name) {
                          WriteTitleBlock(canvas, name + ": " + designs2, options.mirror,
                                          options.scale, page.paperLabel);
                        }};
  // The summary page has a title block only.
  const PageMarks summaryMarks{&page, inkStyle, options.scale, false, marks.titleBlock};
  const PageBox board = BoardOnPage(extents, page, drawingScale, options.mirror);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (pages[p].segments != nullptr) pages[p].segments->Place([] {});
    Canvas& canvas = *pages[p].canvas;
    if (viewer) canvas.BeginGroup(kPageMarksGroup);
    const std::string& name = plans[p].name;
    if (p < firstDrawn) {
      DrawPageMarks(canvas, summaryMarks, name, nullptr);
      continue;
    }
    const PageKey pageKey{key, &pageInk[p], board, pages[p].document, name, name + " key"};
    std::string note = DrawPageMarks(canvas, marks, name, &pageKey);
    if (!note.empty()) notes.push_back(std::move(note));
  }
  oldSource.CheckUnchanged();
  newSource.CheckUnchanged();
  outputs.Finish([] {});
  commit.CommitAll();
  return outputs.Paths();
}

}  // namespace laytint
