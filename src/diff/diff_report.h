#pragma once
// A comparison told in text: a line for each changed layer, as `git diff --stat` tells files,
// and a machine-readable summary (JSON). Offsets in millimetres of board.
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "design/design_in_use.h"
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
};

// The label of each net of `comparison`: its name (from whichever design names it), or
// "net <number>".
std::map<std::uint64_t, std::string> NetLabels(const ElementComparison& comparison,
                                               const NetNames& oldNames, const NetNames& newNames);

// "TOP1     +3 -1 ~2" for each changed pass, then the total:
// "2 layers changed, 3 added, 1 removed, 2 reassigned".
std::string DiffStatText(const DiffSummary& summary);

// {"old": ..., "new": ..., "identical": ..., "offset_mm": [dx, dy], "layers": {...}, "nets":
// {...}}: every pass with an element in either design, every net with a change, sorted by
// label.
std::string DiffJson(const DiffSummary& summary);

// An offset of design units in millimetres, as the reports write it: "12.5", "-3", "0".
std::string OffsetMm(std::int64_t designUnits);

}  // namespace laytint
