#pragma once
// The changes of a comparison as a list to go through: the changed elements of each pass
// gathered into clusters, nearby elements of one class, each told by its layer, class, nets
// and box; and the nets that were renamed, not rewired. Lengths in design units (1/10000 mm),
// in the new design's coordinates (the old design moved by the comparison's offset).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "diff/compare_elements.h"
#include "util/progress.h"

namespace laytint {

// Elements of one pass and one class are near when their boxes, each grown by half this, meet
// a common cell of a grid of this side: so two boxes less than this apart always are, and two
// more than (1 + sqrt 2) times it apart never are. The grid finds them in time proportional to
// the cells the boxes cover, with no pair of elements compared; where one pass's changes of one
// class would cover more than a few cells each, their grid grows coarser (see ClusterChanges).
inline constexpr std::int64_t kNearDesignUnits = 10000;  // 1 mm

// The extent of a drawing: its lines with their width, its circles with their radius and
// width, its rectangles.
struct DesignBox {
  std::int64_t x0 = 0;
  std::int64_t y0 = 0;
  std::int64_t x1 = 0;
  std::int64_t y1 = 0;
};

// A net of the old design whose elements all stayed where they were and went to one net of the
// new design that had none before, under another name: told as one rename, not as its
// elements reassigned. Both nets are named by their net configurations (see FindRenames).
struct NetRename {
  std::uint64_t oldNet = 0;  // net keys
  std::uint64_t newNet = 0;
  std::string oldName;  // UTF-8
  std::string newName;
  std::uint64_t elements = 0;  // of every pass
};

// One changed element, as the change list needs it: a record's drawing with the passes on
// which it changed alike (a hole made larger changed on every layer), one element for them all.
struct ChangedElement {
  DesignBox box;
  std::uint64_t net = 0;
  PassSet passes = 0;
  ElementClass elementClass = ElementClass::Unchanged;
  bool oldSide = false;
};

// Changed elements of one pass and class, near one another.
struct ChangeCluster {
  std::uint32_t pass = 0;
  ElementClass elementClass = ElementClass::Unchanged;
  std::vector<std::uint64_t> oldNets;  // removed or reassigned from; in key order, 0 left out
  std::vector<std::uint64_t> newNets;  // added or reassigned to
  std::uint64_t elements = 0;          // a reassigned one counted once
  DesignBox box;                       // the union of its elements' boxes
};

// The name of a class, as the reports write it: "added", "removed", "reassigned",
// "unchanged".
const char* ElementClassName(ElementClass elementClass);

// Finds the renamed nets of `comparison` and counts their elements as unchanged (in the passes'
// counts; the nets leave `comparison.nets`). An old net A is renamed to a new net B when
// - the old net configuration names A and the new one does not, and the new one names B and
//   the old one does not (so neither has an unchanged element, an element stays on its net
//   only where both designs name it);
// - A had neither removed nor added elements and B none either;
// - every reassigned element of A went to B, and every one of B came from A, in every pass
//   (at least one).
// Anything less (a net split, merged, or renamed with an edit on it) stays told element by
// element. Returns the renames in the order of their old names.
std::vector<NetRename> FindRenames(ElementComparison& comparison, const NetNames& oldNames,
                                   const NetNames& newNames);

// Reads `source` (the file of `design`, open) once more for the changed elements of the passes
// `comparison` has changes on, classified as the comparison counted them, and appends them to
// `out`; the renamed nets' elements are left out. `layers`: the compared layers in drawing
// order (the holes' pass is layers.size()); `style` as CollectElements's (the records it leaves
// out are left out here too). `bytesRead` as CollectElements's.
void CollectChangedElements(const DesignInUse& design, const DesignSource& source,
                            std::span<const std::string> layers, const CanvasStyle& style,
                            const ElementComparison& comparison, bool oldSide,
                            const DesignOffset& offset, std::span<const NetRename> renames,
                            std::vector<ChangedElement>& out,
                            const std::function<void(std::uint64_t)>& bytesRead = {});

// The nets of one side (`oldSide`: the old names) that `renames` only renamed.
std::vector<std::uint64_t> RenamedNets(std::span<const NetRename> renames, bool oldSide);

// The clusters of `elements` (see kNearDesignUnits), by pass in drawing order, then by the
// lower left corner of the box (x, then y), then class.
// `between` (may be empty) is called before each pass and class is clustered; what it throws
// stops the clustering.
std::vector<ChangeCluster> ClusterChanges(std::span<const ChangedElement> elements,
                                          const std::function<void()>& between = {});

// Both designs, each read as CollectChangedElements reads it, on a thread of its own, and
// their changed elements clustered: the change list of `comparison`. `progress` is given the
// bytes read of both. Empty when nothing changed.
struct DesignToRead {
  const DesignInUse& design;
  const DesignSource& source;
};
std::vector<ChangeCluster> ListChanges(const DesignToRead& oldDesign, const DesignToRead& newDesign,
                                       std::span<const std::string> layers,
                                       const CanvasStyle& style,
                                       const ElementComparison& comparison,
                                       const DesignOffset& offset,
                                       std::span<const NetRename> renames,
                                       const ProgressFn& progress);

}  // namespace laytint
