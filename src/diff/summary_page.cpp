#include "diff/summary_page.h"

#include <algorithm>

namespace laytint {

namespace {

constexpr double kMarginPt = 36;
constexpr double kTitleSizePt = 14;
constexpr double kTextSizePt = 9;
constexpr double kLinePt = 12;
// The table's columns: the layer, then its four counts.
constexpr double kColumnsPt[] = {0, 70, 120, 170, 230};
constexpr double kTableWidthPt = 300;
// Net names on one line of the list, at most.
constexpr std::size_t kNetLineBytes = 100;

// Writes lines from the top, moving to a column to the right when the page's foot is reached.
class TextFlow {
 public:
  TextFlow(Canvas& canvas, const PageSetup& page)
      : canvas_(canvas), top_(page.heightPt - kMarginPt), y_(top_) {}

  void Line(double sizePt, const std::vector<std::pair<double, std::string>>& cells) {
    if (y_ < kMarginPt) {
      x_ += kTableWidthPt;
      y_ = top_;
    }
    for (const auto& [at, text] : cells) canvas_.DrawText(PagePoint{x_ + at, y_}, sizePt, text);
    y_ -= sizePt > kTextSizePt ? 2 * kLinePt : kLinePt;
  }
  void Gap() { y_ -= kLinePt / 2; }

 private:
  Canvas& canvas_;
  double top_;
  double x_ = kMarginPt;
  double y_;
};

}  // namespace

void DrawSummaryPage(Canvas& canvas, const PageSetup& page, const DiffSummary& summary,
                     const DesignLabel& oldDesign, const DesignLabel& newDesign) {
  const ElementComparison& comparison = *summary.comparison;
  TextFlow flow(canvas, page);
  flow.Line(kTitleSizePt,
            {{0, comparison.Identical() ? "No drawing changed" : "Changes by layer"}});
  flow.Line(kTextSizePt, {{0, "old: " + oldDesign.name + "  (" + oldDesign.size + ", " +
                                  oldDesign.stamp + ")"}});
  flow.Line(kTextSizePt, {{0, "new: " + newDesign.name + "  (" + newDesign.size + ", " +
                                  newDesign.stamp + ")"}});
  flow.Line(kTextSizePt, {{0, "offset: " + OffsetMm(summary.offset.dx) + " mm, " +
                                  OffsetMm(summary.offset.dy) + " mm (old moved onto new)"}});
  flow.Gap();
  flow.Line(kTextSizePt, {{kColumnsPt[0], "layer"},
                          {kColumnsPt[1], "added"},
                          {kColumnsPt[2], "removed"},
                          {kColumnsPt[3], "reassigned"},
                          {kColumnsPt[4], "unchanged"}});
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    const ChangeCounts& counts = comparison.passes[pass];
    if (counts.Empty()) continue;
    flow.Line(kTextSizePt, {{kColumnsPt[0], summary.passNames[pass]},
                            {kColumnsPt[1], std::to_string(counts.added)},
                            {kColumnsPt[2], std::to_string(counts.removed)},
                            {kColumnsPt[3], std::to_string(counts.reassigned)},
                            {kColumnsPt[4], std::to_string(counts.unchanged)}});
  }
  flow.Gap();
  std::vector<std::string> nets;
  for (const auto& [net, counts] : comparison.nets) {
    const auto label = summary.netLabels.find(net);
    nets.push_back(label != summary.netLabels.end() ? label->second : std::to_string(net));
  }
  std::sort(nets.begin(), nets.end());
  std::string line = nets.empty() ? "nets touched: none" : "nets touched:";
  for (const std::string& net : nets) {
    if (line.size() + net.size() > kNetLineBytes) {
      flow.Line(kTextSizePt, {{0, line}});
      line.clear();
    }
    line += " " + net;
  }
  flow.Line(kTextSizePt, {{0, line}});
}

}  // namespace laytint
