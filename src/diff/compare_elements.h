#pragma once
// Two designs' elements compared, pass by pass, as multisets: an element of the old design
// whose drawing the new one has too, on the same net, is unchanged; with the drawing on another
// net, reassigned; what is left is removed (old) or added (new).
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "diff/drawn_elements.h"

namespace laytint {

struct ChangeCounts {
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
  std::uint64_t reassigned = 0;
  std::uint64_t unchanged = 0;

  bool Changed() const { return added + removed + reassigned > 0; }
  bool Empty() const { return !Changed() && unchanged == 0; }
};

// A translation of the old design, in whole design units, that the comparison applies to every
// old element (the new design's origin minus the old one's).
struct DesignOffset {
  std::int64_t dx = 0;
  std::int64_t dy = 0;
};

// What became of one element.
enum class ElementClass { Unchanged, Removed, Added, Reassigned };

// Nets with a count each, in net order.
struct NetCount {
  std::uint64_t net;
  std::uint64_t count;
};

// One drawing of one pass whose elements changed, on one side: how many of them stayed on each
// net, and how many were reassigned; the rest were removed (old side) or added (new side).
struct ChangedDrawing {
  std::uint64_t drawingKey;
  std::uint32_t pass;
  std::uint32_t netCount;  // of ChangedDrawings::unchangedNets, from firstNet on, by net
  std::uint64_t firstNet;
  std::uint64_t reassigned;
};

// The drawings with a change, of one side, each found by a binary search: memory for each
// changed drawing, none for what stayed.
struct ChangedDrawings {
  // The drawings the other side has no element of, on any pass: every element of them changed.
  std::vector<std::uint64_t> wholly;  // drawing keys, ascending
  // The others with a change, by drawing key and pass.
  std::vector<ChangedDrawing> detailed;
  std::vector<NetCount> unchangedNets;
};

// Tells each element of one side its class, as the comparison counted it: of the elements of
// a drawing and net, the unchanged ones come first, then the reassigned ones, the rest were
// removed (old side) or added (new side). Asked in any order, it hands out the same counts.
class ElementClassifier {
 public:
  // `changed` is read, never copied whole: only what the classifier hands out is its own.
  ElementClassifier(const ChangedDrawings& changed, bool oldSide, const DesignOffset& offset);
  // `shape`, `x`, `y` as an ElementCanvas gives them, before any offset.
  ElementClass Classify(std::uint32_t pass, std::uint64_t shape, std::int64_t x, std::int64_t y,
                        std::uint64_t net);
  // Nets (keys, of this classifier's side) only renamed: what was counted reassigned on them
  // stayed, and is classed unchanged.
  void TakeRenamedNets(std::vector<std::uint64_t> nets);

 private:
  const ChangedDrawings& changed_;
  // What is left to hand out: by detailed drawing, its reassigned ones, and by unchanged net.
  std::vector<std::uint64_t> reassignedLeft_;
  std::vector<std::uint64_t> unchangedLeft_;
  std::vector<std::uint64_t> renamed_;  // sorted
  bool oldSide_;
  DesignOffset offset_;
};

struct ElementComparison {
  std::vector<ChangeCounts> passes;  // by pass index
  ChangedDrawings oldChanged;
  ChangedDrawings newChanged;
  // By net key (0, no net, left out): a reassigned element counts for its old net and its new
  // one. `unchanged` stays 0.
  std::map<std::uint64_t, ChangeCounts> nets;
  // The reassigned elements by (pass, old net key, new net key), as they were paired: where
  // each net's elements went.
  std::map<std::tuple<std::uint32_t, std::uint64_t, std::uint64_t>, std::uint64_t> reassignedPairs;

  bool Identical() const;
};

// Where an element's drawing lies on the page and what it is: its shape at its point.
std::uint64_t DrawingKey(std::uint64_t shape, std::int64_t x, std::int64_t y);

// Compares `oldElements` (moved by `offset`) with `newElements`, over `passCount` passes. Both
// vectors are keyed (KeyElements) on the way.
ElementComparison CompareElements(std::vector<DrawnElement>& oldElements,
                                  std::vector<DrawnElement>& newElements, std::size_t passCount,
                                  const DesignOffset& offset = {});

// Makes one side ready to compare: each element's shape replaced by its drawing's key with the
// element moved by `offset`, then the elements sorted by key, net and passes. Each side can be
// keyed on a thread of its own.
void KeyElements(std::vector<DrawnElement>& elements, const DesignOffset& offset = {});

// Compares two sides keyed by KeyElements (the old one with the offset the comparison is for).
ElementComparison CompareKeyedElements(const std::vector<DrawnElement>& oldElements,
                                       const std::vector<DrawnElement>& newElements,
                                       std::size_t passCount);

// The offset that maps the old design's elements of pass `pass` onto the new one's, when one
// translation does: that of their lower left corners, checked by comparing the pass with it.
// None when either design has no element there or the elements do not match after it.
bool FindPassOffset(const std::vector<DrawnElement>& oldElements,
                    const std::vector<DrawnElement>& newElements, std::uint32_t pass,
                    DesignOffset& offset);

}  // namespace laytint
