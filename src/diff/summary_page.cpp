#include "diff/summary_page.h"

#include <algorithm>

namespace laytint {

namespace {

constexpr double kMarginPt = 36;
constexpr double kTitleSizePt = 14;
constexpr double kTextSizePt = 9;
constexpr double kLinePt = 12;
// The layer table's columns: the layer, then its four counts.
constexpr double kColumnsPt[] = {0, 70, 120, 170, 230};
// The change table's columns: number, layer, class, elements, nets, box.
constexpr double kChangeColumnsPt[] = {0, 24, 84, 140, 176, 326};
// The width a character of the text takes at most, as a share of its size (the page's fonts
// draw Latin half as wide as they are high, Japanese as wide): where a column of text ends.
constexpr double kCharacterWidth = 0.6;
// Room between the columns of text when the page's foot sends the text to the right.
constexpr double kColumnGapPt = 24;
// Net names on one line of the list, at most.
constexpr std::size_t kNetLineBytes = 100;
// The changes listed on the page, at most; the rest are counted.
constexpr std::size_t kChangesListed = 50;
// A cluster's nets on the page, at most: the rest cut.
constexpr std::size_t kNetBytes = 26;
// The mark of a changed layer in the table, and the counts' room for it.
constexpr const char* kChangedMark = "* ";
constexpr double kCountIndentPt = 10;

// Writes lines from the top, moving to a column to the right of the widest line when the
// page's foot is reached.
class TextFlow {
 public:
  TextFlow(Canvas& canvas, const PageSetup& page)
      : canvas_(canvas), top_(page.heightPt - kMarginPt), y_(top_) {}

  void Line(double sizePt, const std::vector<std::pair<double, std::string>>& cells) {
    if (y_ < kMarginPt) {
      x_ += widest_ + kColumnGapPt;
      widest_ = 0;
      y_ = top_;
    }
    for (const auto& [at, text] : cells) {
      canvas_.DrawText(PagePoint{x_ + at, y_}, sizePt, text);
      widest_ = std::max(widest_, at + static_cast<double>(text.size()) * sizePt * kCharacterWidth);
    }
    y_ -= sizePt > kTextSizePt ? 2 * kLinePt : kLinePt;
  }
  void Gap() { y_ -= kLinePt / 2; }

 private:
  Canvas& canvas_;
  double top_;
  double x_ = kMarginPt;
  double y_;
  double widest_ = 0;
};

// `text` cut to `bytes` at most, at a character's start, "…" in place of the rest.
std::string Cut(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "\u2026";
}

// A list of items, as many to a line as fit.
void Wrapped(TextFlow& flow, const std::string& heading, const std::vector<std::string>& items) {
  std::string line = heading;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string item = (i == 0 ? " " : ", ") + items[i];
    if (line.size() + item.size() > kNetLineBytes && line != heading) {
      flow.Line(kTextSizePt, {{0, line + ","}});
      line = " " + items[i];
    } else {
      line += item;
    }
  }
  flow.Line(kTextSizePt, {{0, line}});
}

}  // namespace

void DrawSummaryPage(Canvas& canvas, const PageSetup& page, const DiffSummary& summary,
                     const DesignLabel& oldDesign, const DesignLabel& newDesign) {
  const ElementComparison& comparison = *summary.comparison;
  TextFlow flow(canvas, page);
  flow.Line(kTitleSizePt, {{0, summary.Identical() ? "No drawing changed" : "Changes by layer"}});
  flow.Line(kTextSizePt, {{0, "old: " + oldDesign.name + "  (" + oldDesign.size + ", " +
                                  oldDesign.stamp + ")"}});
  flow.Line(kTextSizePt, {{0, "new: " + newDesign.name + "  (" + newDesign.size + ", " +
                                  newDesign.stamp + ")"}});
  flow.Line(kTextSizePt, {{0, "offset: " + OffsetMm(summary.offset.dx) + " mm, " +
                                  OffsetMm(summary.offset.dy) + " mm (old moved onto new)"}});
  flow.Gap();
  if (!comparison.Identical()) {
    flow.Line(kTextSizePt, {{kColumnsPt[0], "changed layer"},
                            {kColumnsPt[1] + kCountIndentPt, "added"},
                            {kColumnsPt[2] + kCountIndentPt, "removed"},
                            {kColumnsPt[3] + kCountIndentPt, "reassigned"},
                            {kColumnsPt[4] + kCountIndentPt, "unchanged"}});
  }
  // The changed layers lead, marked, in drawing order; those that stayed as they were follow
  // on a few lines, with their elements.
  std::vector<std::string> unchanged;
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    const ChangeCounts& counts = comparison.passes[pass];
    if (counts.Empty()) continue;
    if (!counts.Changed()) {
      unchanged.push_back(summary.passNames[pass] + " " + std::to_string(counts.unchanged));
      continue;
    }
    flow.Line(kTextSizePt, {{kColumnsPt[0], kChangedMark + summary.passNames[pass]},
                            {kColumnsPt[1] + kCountIndentPt, std::to_string(counts.added)},
                            {kColumnsPt[2] + kCountIndentPt, std::to_string(counts.removed)},
                            {kColumnsPt[3] + kCountIndentPt, std::to_string(counts.reassigned)},
                            {kColumnsPt[4] + kCountIndentPt, std::to_string(counts.unchanged)}});
  }
  if (!unchanged.empty()) Wrapped(flow, "no change (elements):", unchanged);
  flow.Gap();
  for (const NetRename& rename : summary.renames) {
    flow.Line(kTextSizePt, {{0, "renamed: " + rename.oldName + " \u2192 " + rename.newName + " (" +
                                    std::to_string(rename.elements) + " elements)"}});
  }
  std::vector<std::string> nets;
  for (const auto& [label, counts] : TouchedNets(summary)) {
    std::string text;
    for (const auto& [count, what] :
         {std::pair{counts.added, " added"}, std::pair{counts.removed, " removed"},
          std::pair{counts.reassigned, " reassigned"}}) {
      if (count > 0) text += (text.empty() ? "" : ", ") + std::to_string(count) + what;
    }
    nets.push_back(label + ": " + text);
  }
  if (nets.empty()) {
    flow.Line(kTextSizePt, {{0, "nets touched: none"}});
  } else {
    Wrapped(flow, "nets touched:", nets);
  }
  if (summary.changes.empty()) return;
  flow.Gap();
  flow.Line(kTextSizePt, {{kChangeColumnsPt[0], "#"},
                          {kChangeColumnsPt[1], "layer"},
                          {kChangeColumnsPt[2], "class"},
                          {kChangeColumnsPt[3], "count"},
                          {kChangeColumnsPt[4], "nets"},
                          {kChangeColumnsPt[5], "where"}});
  const std::size_t listed = std::min(summary.changes.size(), kChangesListed);
  for (std::size_t i = 0; i < listed; ++i) {
    const ChangeCluster& cluster = summary.changes[i];
    flow.Line(kTextSizePt, {{kChangeColumnsPt[0], std::to_string(i + 1)},
                            {kChangeColumnsPt[1], summary.passNames[cluster.pass]},
                            {kChangeColumnsPt[2], ElementClassName(cluster.elementClass)},
                            {kChangeColumnsPt[3], std::to_string(cluster.elements)},
                            {kChangeColumnsPt[4], Cut(ClusterNets(summary, cluster), kNetBytes)},
                            {kChangeColumnsPt[5], ClusterBox(cluster)}});
  }
  if (summary.changes.size() > listed) {
    flow.Line(kTextSizePt,
              {{0, "\u2026 " + std::to_string(summary.changes.size() - listed) + " more"}});
  }
}

}  // namespace laytint
