#pragma once
// A comparison told in text: a line for each changed layer, as `git diff --stat` tells files,
// the renamed nets and the nets touched, and, when asked, the list of changes; and a
// machine-readable summary (JSON). Offsets and boxes in millimetres of board.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "design/design_in_use.h"
#include "diff/change_list.h"
#include "diff/compare_elements.h"

namespace laytint {

// What a report says of one comparison.
struct DiffSummary {
  std::string oldName;  // the designs as named (UTF-8)
  std::string newName;
  std::span<const std::string> passNames;  // by pass index: the layers, then kHolesPassName
  const ElementComparison* comparison = nullptr;
  DesignOffset offset;
  std::map<std::uint64_t, std::string> netLabels;  // by net key, UTF-8
  std::span<const NetRename> renames;
  std::span<const ChangeCluster> changes;

  // No element changed and no net was renamed.
  bool Identical() const { return comparison->Identical() && renames.empty(); }
};

// The label of each net of `comparison`: its name (from whichever design names it), or
// "net <number>".
std::map<std::uint64_t, std::string> NetLabels(const ElementComparison& comparison,
                                               const NetNames& oldNames, const NetNames& newNames);

// "TOP1     +3 -1 ~2" for each changed pass, then the total:
// "2 layers changed, 3 added, 1 removed, 2 reassigned", a line for each renamed net
// ("renamed SDA → SDA_1, 36 elements"), the nets touched with their counts, the most changed
// first; with `list`, a line for each cluster of changes (ChangeLines).
std::string DiffStatText(const DiffSummary& summary, bool list = false);

// A line for each cluster, numbered, its columns aligned:
// "  1  TOP1  removed  2  GND  x 10.00..12.50 mm, y 3.00..3.20 mm".
std::string ChangeLines(const DiffSummary& summary);

// The nets of a cluster as the reports tell them: "GND, VCC", "SIG → GND" (reassigned),
// "-" (none).
std::string ClusterNets(const DiffSummary& summary, const ChangeCluster& cluster);
// A cluster's box: "x 10.00..12.50 mm, y 3.00..3.20 mm".
std::string ClusterBox(const ChangeCluster& cluster);
// The nets touched with their counts, the most changed first, then by label.
std::vector<std::pair<std::string, ChangeCounts>> TouchedNets(const DiffSummary& summary);

// {"old": ..., "new": ..., "identical": ..., "offset_mm": [dx, dy], "layers": {...}, "nets":
// {...}, "renamed": [{"old", "new", "elements"}], "changes": [{"layer", "class", "nets",
// "elements", "bbox_mm": [x0, y0, x1, y1]}]}: every pass with an element in either design,
// every net with a change (sorted by label), the renames, the clusters in the list's order.
std::string DiffJson(const DiffSummary& summary);

// An offset of design units in millimetres, as the reports write it: "12.5", "-3", "0".
std::string OffsetMm(std::int64_t designUnits);

}  // namespace laytint
