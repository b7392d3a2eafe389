/*
 * Compares two designs' drawn elements by keying each element with its drawing (shape at its
 * position, the old side moved by the offset), sorting both sides, then walking them together one
 * run of equal keys at a time. Each pair of runs goes to Comparer, which counts unchanged,
 * reassigned, removed and added elements by pass and by net, and records for each side the
 * drawings that changed: keys alone in `wholly`, the rest in `detailed` with their unchanged nets.
 * ElementClassifier later reads those records as a canvas draws each element, handing out the
 * counted unchanged and reassigned ones until they run out. FindPassOffset proposes a translation
 * from lower left corners and keeps it only if the pass then compares without change.
 */
#include "diff/compare_elements.h"

#include <algorithm>
#include <bit>
#include <tuple>

#include "diff/element_canvas.h"
#include "diff/element_sort.h"

namespace laytint {

namespace {

// A coordinate moved by `by`, modulo 2^64 as the keys take it: a point kept apart by its bits
// (a value no output writes) moves without overflowing.
std::int64_t Moved(std::int64_t value, std::int64_t by) {
  // Adding as unsigned wraps where signed addition would be undefined: INT64_MAX moved by 1 gives
  // INT64_MIN, the same bits the key hashes either way.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(value) +
                                   static_cast<std::uint64_t>(by));
}

std::uint64_t ElementKey(const DrawnElement& element, const DesignOffset& offset) {
  return DrawingKey(element.shape, Moved(element.x, offset.dx), Moved(element.y, offset.dy));
}

// Calls `f(pass)` for each pass of `passes`, in pass order.
template <typename F>
void ForEachPass(PassSet passes, F f) {
  // `passes & (passes - 1)` clears the lowest set bit, and countr_zero gives that bit's index:
  // 0b1010 calls f(1), then f(3).
  for (; passes != 0; passes &= passes - 1) f(static_cast<std::uint32_t>(std::countr_zero(passes)));
}

// The comparison of two sides, one drawing at a time, in key order.
class Comparer {
 public:
  explicit Comparer(ElementComparison& comparison) : comparison_(comparison) {}

  // One drawing's elements on both sides, [oldBegin, oldEnd) and [newBegin, newEnd), sorted by
  // net and passes.
  void CompareDrawing(const DrawnElement* oldBegin, const DrawnElement* oldEnd,
                      const DrawnElement* newBegin, const DrawnElement* newEnd) {
    // Both ranges empty cannot reach here: the caller always hands at least one non-empty run.
    if (oldBegin == oldEnd || newBegin == newEnd) {
      // A drawing only one side has: every element of it was removed, or added.
      const bool oldSide = oldBegin != oldEnd;
      const DrawnElement* const begin = oldSide ? oldBegin : newBegin;
      const DrawnElement* const end = oldSide ? oldEnd : newEnd;
      // The pointer to member picks which counter every element of the range adds to, so one loop
      // serves both sides.
      std::uint64_t ChangeCounts::*const field =
          oldSide ? &ChangeCounts::removed : &ChangeCounts::added;
      for (const DrawnElement* e = begin; e != end; ++e) {
        ForEachPass(e->passes, [&](std::uint32_t pass) { ++(Pass(pass).*field); });
        // An element on several passes is counted once per pass for its net, as the per-pass loop
        // above counts it.
        NoteNet(e->net, field, static_cast<std::uint64_t>(std::popcount(e->passes)));
      }
      (oldSide ? comparison_.oldChanged : comparison_.newChanged).wholly.push_back(begin->shape);
      return;
    }
    // With both runs sorted by net and passes, equal sequences of (net, passes) mean equal
    // multisets; nothing is noted for such a drawing, so Classify finds no record and answers
    // Unchanged.
    if (oldEnd - oldBegin == newEnd - newBegin &&
        std::equal(oldBegin, oldEnd, newBegin, [](const DrawnElement& a, const DrawnElement& b) {
          return a.net == b.net && a.passes == b.passes;
        })) {
      // What nearly every drawing of two revisions is: the same elements on each side.
      for (const DrawnElement* e = oldBegin; e != oldEnd; ++e) {
        ForEachPass(e->passes, [&](std::uint32_t pass) { ++Pass(pass).unchanged; });
      }
      return;
    }
    // The drawing of each pass apart: the nets of its elements on each side.
    PassSet passes = 0;
    // Only passes that either side draws on need a comparison.
    for (const DrawnElement* e = oldBegin; e != oldEnd; ++e) passes |= e->passes;
    for (const DrawnElement* e = newBegin; e != newEnd; ++e) passes |= e->passes;
    ForEachPass(passes, [&](std::uint32_t pass) {
      const auto netsOf = [pass](const DrawnElement* begin, const DrawnElement* end,
                                 std::vector<std::uint64_t>& nets) {
        nets.clear();
        for (const DrawnElement* e = begin; e != end; ++e) {
          // Elements are sorted by net within a drawing, so the nets gathered for one pass come
          // out ascending, as ComparePass needs.
          if ((e->passes & PassBit(pass)) != 0) nets.push_back(e->net);
        }
      };
      netsOf(oldBegin, oldEnd, oldNets_);
      netsOf(newBegin, newEnd, newNets_);
      // Both runs are non-empty here and share one key, so the old side's shape is the drawing key
      // of both.
      ComparePass(oldBegin->shape, pass);
    });
  }

 private:
  ChangeCounts& Pass(std::uint32_t pass) {
    // Grows the counts when an element names a pass beyond the count the comparison was sized for.
    if (pass >= comparison_.passes.size()) comparison_.passes.resize(std::size_t{pass} + 1);
    return comparison_.passes[pass];
  }

  void NoteNet(std::uint64_t net, std::uint64_t ChangeCounts::*field, std::uint64_t count) {
    // Net 0 means no net and is never counted; neither is a zero count, which would only create an
    // empty map entry.
    if (net != 0 && count != 0) comparison_.nets[net].*field += count;
  }

  // The elements of one drawing of one pass, their nets in oldNets_ and newNets_ (ascending).
  void ComparePass(std::uint64_t key, std::uint32_t pass) {
    ChangeCounts& counts = Pass(pass);
    oldLeft_.clear();
    newLeft_.clear();
    same_.clear();
    // The index just past the run of nets equal to `nets[at]`.
    const auto runEnd = [](const std::vector<std::uint64_t>& nets, std::size_t at) {
      std::size_t next = at;
      while (next != nets.size() && nets[next] == nets[at]) ++next;
      return next;
    };
    std::size_t o = 0;
    std::size_t n = 0;
    // A merge of the two ascending lists by net: a net on one side only is left over whole, a
    // common net keeps the lesser count unchanged and leaves the excess over.
    while (o != oldNets_.size() || n != newNets_.size()) {
      if (n == newNets_.size() || (o != oldNets_.size() && oldNets_[o] < newNets_[n])) {
        const std::size_t next = runEnd(oldNets_, o);
        oldLeft_.push_back({oldNets_[o], next - o});
        o = next;
      } else if (o == oldNets_.size() || newNets_[n] < oldNets_[o]) {
        const std::size_t next = runEnd(newNets_, n);
        newLeft_.push_back({newNets_[n], next - n});
        n = next;
      } else {
        const std::size_t oNext = runEnd(oldNets_, o);
        const std::size_t nNext = runEnd(newNets_, n);
        const std::uint64_t common = std::min(oNext - o, nNext - n);
        counts.unchanged += common;
        same_.push_back({oldNets_[o], common});
        if (oNext - o > common) oldLeft_.push_back({oldNets_[o], oNext - o - common});
        if (nNext - n > common) newLeft_.push_back({newNets_[n], nNext - n - common});
        o = oNext;
        n = nNext;
      }
    }
    // Every element stayed on its net: the drawing is unchanged on this pass and gets no record.
    if (oldLeft_.empty() && newLeft_.empty()) return;
    // What is left on both sides moved to another net: paired in net order.
    const std::uint64_t reassignedBefore = counts.reassigned;
    // Leftovers are paired in net order across nets. Example: old nets [5,5,7], new [5,9] leave
    // old {5:1, 7:1} and new {9:1}; 5 pairs with 9 as one reassigned, and 7's element is removed.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < oldLeft_.size() && j < newLeft_.size()) {
      const std::uint64_t paired = std::min(oldLeft_[i].count, newLeft_[j].count);
      counts.reassigned += paired;
      comparison_.reassignedPairs[{pass, oldLeft_[i].net, newLeft_[j].net}] += paired;
      NoteNet(oldLeft_[i].net, &ChangeCounts::reassigned, paired);
      NoteNet(newLeft_[j].net, &ChangeCounts::reassigned, paired);
      oldLeft_[i].count -= paired;
      newLeft_[j].count -= paired;
      if (oldLeft_[i].count == 0) ++i;
      if (newLeft_[j].count == 0) ++j;
    }
    // Only this drawing's reassignments on this pass, not the pass's running total.
    const std::uint64_t reassigned = counts.reassigned - reassignedBefore;
    for (; i < oldLeft_.size(); ++i) {
      counts.removed += oldLeft_[i].count;
      NoteNet(oldLeft_[i].net, &ChangeCounts::removed, oldLeft_[i].count);
    }
    for (; j < newLeft_.size(); ++j) {
      counts.added += newLeft_[j].count;
      NoteNet(newLeft_[j].net, &ChangeCounts::added, newLeft_[j].count);
    }
    // A drawing with a change: what the drawing of the designs needs to tell its elements apart.
    if (!oldNets_.empty()) Note(comparison_.oldChanged, key, pass, reassigned);
    if (!newNets_.empty()) Note(comparison_.newChanged, key, pass, reassigned);
  }

  void Note(ChangedDrawings& side, std::uint64_t key, std::uint32_t pass,
            std::uint64_t reassigned) {
    // `same_` is ascending by net, so each record's slice of unchangedNets stays searchable; both
    // sides get the same common counts.
    side.detailed.push_back(ChangedDrawing{key, pass, static_cast<std::uint32_t>(same_.size()),
                                           side.unchangedNets.size(), reassigned});
    side.unchangedNets.insert(side.unchangedNets.end(), same_.begin(), same_.end());
  }

  ElementComparison& comparison_;
  std::vector<std::uint64_t> oldNets_;
  std::vector<std::uint64_t> newNets_;
  std::vector<NetCount> oldLeft_;
  std::vector<NetCount> newLeft_;
  std::vector<NetCount> same_;
};

// Lexicographic on (key, pass), the order in which `detailed` is filled: ascending keys, passes
// ascending within each.
bool DetailBefore(const ChangedDrawing& drawing, std::pair<std::uint64_t, std::uint32_t> at) {
  return std::tie(drawing.drawingKey, drawing.pass) < std::tie(at.first, at.second);
}

}  // namespace

std::uint64_t DrawingKey(std::uint64_t shape, std::int64_t x, std::int64_t y) {
  // The shape is mixed first, then x, then y, so swapping x and y gives a different key.
  return MixHash(MixHash(shape, static_cast<std::uint64_t>(x)), static_cast<std::uint64_t>(y));
}

ElementClassifier::ElementClassifier(const ChangedDrawings& changed, bool oldSide,
                                     const DesignOffset& offset)
    : changed_(changed), oldSide_(oldSide), offset_(offset) {
  // Mutable copies of the counts, indexed like `detailed` and `unchangedNets`, so each counted
  // element is handed out once.
  reassignedLeft_.reserve(changed.detailed.size());
  for (const ChangedDrawing& drawing : changed.detailed) {
    reassignedLeft_.push_back(drawing.reassigned);
  }
  unchangedLeft_.reserve(changed.unchangedNets.size());
  for (const NetCount& net : changed.unchangedNets) unchangedLeft_.push_back(net.count);
}

void ElementClassifier::TakeRenamedNets(std::vector<std::uint64_t> nets) {
  // Sorted so that Classify can binary-search it.
  std::sort(nets.begin(), nets.end());
  renamed_ = std::move(nets);
}

ElementClass ElementClassifier::Classify(std::uint32_t pass, std::uint64_t shape, std::int64_t x,
                                         std::int64_t y, std::uint64_t net) {
  const std::int64_t dx = oldSide_ ? offset_.dx : 0;
  const std::int64_t dy = oldSide_ ? offset_.dy : 0;
  // The same move KeyElements gives the old side, so the key matches the one the comparison
  // recorded.
  const std::uint64_t key = DrawingKey(shape, Moved(x, dx), Moved(y, dy));
  const ElementClass changed = oldSide_ ? ElementClass::Removed : ElementClass::Added;
  if (std::binary_search(changed_.wholly.begin(), changed_.wholly.end(), key)) return changed;
  const std::vector<ChangedDrawing>& detailed = changed_.detailed;
  const auto found =
      std::lower_bound(detailed.begin(), detailed.end(), std::pair{key, pass}, DetailBefore);
  // No record for this drawing and pass: all of its elements stayed.
  if (found == detailed.end() || found->drawingKey != key || found->pass != pass) {
    return ElementClass::Unchanged;
  }
  const auto unchangedBegin =
      changed_.unchangedNets.begin() + static_cast<std::ptrdiff_t>(found->firstNet);
  const auto unchangedEnd = unchangedBegin + found->netCount;
  const auto sameNet = std::lower_bound(
      unchangedBegin, unchangedEnd, net,
      [](const NetCount& entry, std::uint64_t value) { return entry.net < value; });
  // Elements on a net that kept some of its count are classed unchanged until that count is used
  // up.
  if (sameNet != unchangedEnd && sameNet->net == net) {
    std::uint64_t& left =
        unchangedLeft_[static_cast<std::size_t>(sameNet - changed_.unchangedNets.begin())];
    if (left > 0) {
      --left;
      return ElementClass::Unchanged;
    }
  }
  std::uint64_t& reassigned = reassignedLeft_[static_cast<std::size_t>(found - detailed.begin())];
  // Then the drawing's reassigned count, whatever the net; a renamed net still uses one up, though
  // it is classed unchanged.
  if (reassigned > 0) {
    --reassigned;
    return std::binary_search(renamed_.begin(), renamed_.end(), net) ? ElementClass::Unchanged
                                                                     : ElementClass::Reassigned;
  }
  // With both counts spent, what is left was removed or added.
  return changed;
}

bool ElementComparison::Identical() const {
  return std::none_of(passes.begin(), passes.end(),
                      [](const ChangeCounts& counts) { return counts.Changed(); });
}

void KeyElements(std::vector<DrawnElement>& elements, const DesignOffset& offset) {
  // The key replaces the shape, so the original shape is gone once a side is keyed.
  for (DrawnElement& element : elements) element.shape = ElementKey(element, offset);
  SortElements(elements);
}

ElementComparison CompareElements(std::vector<DrawnElement>& oldElements,
                                  std::vector<DrawnElement>& newElements, std::size_t passCount,
                                  const DesignOffset& offset) {
  KeyElements(oldElements, offset);
  // The new side is the reference and is never moved.
  KeyElements(newElements, {});
  return CompareKeyedElements(oldElements, newElements, passCount);
}

ElementComparison CompareKeyedElements(const std::vector<DrawnElement>& oldElements,
                                       const std::vector<DrawnElement>& newElements,
                                       std::size_t passCount) {
  ElementComparison comparison;
  // Sized up front so that every pass has counts, even one no element draws on.
  comparison.passes.resize(passCount);
  Comparer comparer(comparison);
  const DrawnElement* o = oldElements.data();
  const DrawnElement* const oEnd = o + oldElements.size();
  const DrawnElement* n = newElements.data();
  const DrawnElement* const nEnd = n + newElements.size();
  // The end of the run of elements sharing `at`'s drawing key.
  const auto runEnd = [](const DrawnElement* at, const DrawnElement* end) {
    const DrawnElement* next = at;
    while (next != end && next->shape == at->shape) ++next;
    return next;
  };
  while (o != oEnd || n != nEnd) {
    const DrawnElement* oNext = o;
    const DrawnElement* nNext = n;
    // A merge by key: the smaller key is a drawing only that side has, and its run is compared
    // against an empty range.
    if (n == nEnd || (o != oEnd && o->shape < n->shape)) {
      oNext = runEnd(o, oEnd);
    } else if (o == oEnd || n->shape < o->shape) {
      nNext = runEnd(n, nEnd);
    } else {
      oNext = runEnd(o, oEnd);
      nNext = runEnd(n, nEnd);
    }
    comparer.CompareDrawing(o, oNext, n, nNext);
    o = oNext;
    n = nNext;
  }
  return comparison;
}

bool FindPassOffset(const std::vector<DrawnElement>& oldElements,
                    const std::vector<DrawnElement>& newElements, std::uint32_t pass,
                    DesignOffset& offset) {
  // The pass's elements alone; the outline is its drawing: nets do not count here.
  const auto ofPass = [pass](const std::vector<DrawnElement>& elements) {
    std::vector<DrawnElement> found;
    for (const DrawnElement& element : elements) {
      if ((element.passes & PassBit(pass)) == 0) continue;
      DrawnElement& kept = found.emplace_back(element);
      kept.passes = PassBit(pass);
      kept.net = 0;
    }
    return found;
  };
  std::vector<DrawnElement> oldPass = ofPass(oldElements);
  std::vector<DrawnElement> newPass = ofPass(newElements);
  // Differing counts cannot map one to one; an empty pass is refused too, since lowerLeft reads
  // the first element.
  if (oldPass.empty() || oldPass.size() != newPass.size()) return false;
  const auto lowerLeft = [](const std::vector<DrawnElement>& elements) {
    std::int64_t x = elements.front().x;
    std::int64_t y = elements.front().y;
    for (const DrawnElement& element : elements) {
      x = std::min(x, element.x);
      y = std::min(y, element.y);
    }
    return std::pair{x, y};
  };
  const auto [oldX, oldY] = lowerLeft(oldPass);
  const auto [newX, newY] = lowerLeft(newPass);
  // A difference beyond what a coordinate holds is no move a design makes.
  std::int64_t dx = 0;
  std::int64_t dy = 0;
  // A GCC and Clang builtin that reports whether the subtraction overflowed, storing the wrapped
  // result.
  if (__builtin_sub_overflow(newX, oldX, &dx) || __builtin_sub_overflow(newY, oldY, &dy)) {
    return false;
  }
  const DesignOffset found{dx, dy};
  // A pass count of pass + 1 makes `passes[pass]` exist; the copies are re-keyed with the offset
  // and compared without nets.
  const ElementComparison check = CompareElements(oldPass, newPass, pass + 1, found);
  if (check.passes[pass].Changed()) return false;
  offset = found;
  return true;
}

}  // namespace laytint
