#include "diff/compare_elements.h"

#include <algorithm>
#include <tuple>

#include "diff/element_canvas.h"
#include "diff/element_sort.h"

namespace laytint {

namespace {

std::uint64_t ElementKey(const DrawnElement& element, const DesignOffset& offset) {
  return DrawingKey(element.shape, element.x + offset.dx, element.y + offset.dy);
}

// Nets with a count each, in net order.
struct NetCount {
  std::uint64_t net;
  std::uint64_t count;
};

// One drawing's elements on both sides, [oldBegin, oldEnd) and [newBegin, newEnd), sorted by
// net.
void CompareDrawing(const DrawnElement* oldBegin, const DrawnElement* oldEnd,
                    const DrawnElement* newBegin, const DrawnElement* newEnd, ChangeCounts& pass,
                    ElementComparison& comparison, std::vector<NetCount>& oldLeft,
                    std::vector<NetCount>& newLeft, std::vector<NetCount>& same) {
  if (oldEnd - oldBegin == 1 && newEnd - newBegin == 1 && oldBegin->net == newBegin->net) {
    // What nearly every drawing of two revisions is: one element on each side, on one net.
    ++pass.unchanged;
    return;
  }
  std::map<std::uint64_t, ChangeCounts>& nets = comparison.nets;
  oldLeft.clear();
  newLeft.clear();
  same.clear();
  const auto runEnd = [](const DrawnElement* at, const DrawnElement* end) {
    const DrawnElement* next = at;
    while (next != end && next->net == at->net) ++next;
    return next;
  };
  const DrawnElement* o = oldBegin;
  const DrawnElement* n = newBegin;
  while (o != oldEnd || n != newEnd) {
    if (n == newEnd || (o != oldEnd && o->net < n->net)) {
      const DrawnElement* next = runEnd(o, oldEnd);
      oldLeft.push_back({o->net, static_cast<std::uint64_t>(next - o)});
      o = next;
    } else if (o == oldEnd || n->net < o->net) {
      const DrawnElement* next = runEnd(n, newEnd);
      newLeft.push_back({n->net, static_cast<std::uint64_t>(next - n)});
      n = next;
    } else {
      const DrawnElement* oNext = runEnd(o, oldEnd);
      const DrawnElement* nNext = runEnd(n, newEnd);
      const auto oldCount = static_cast<std::uint64_t>(oNext - o);
      const auto newCount = static_cast<std::uint64_t>(nNext - n);
      const std::uint64_t common = std::min(oldCount, newCount);
      pass.unchanged += common;
      same.push_back({o->net, common});
      if (oldCount > common) oldLeft.push_back({o->net, oldCount - common});
      if (newCount > common) newLeft.push_back({n->net, newCount - common});
      o = oNext;
      n = nNext;
    }
  }
  if (oldLeft.empty() && newLeft.empty()) return;
  // A drawing with a change: what the drawing of the designs needs to tell its elements apart.
  ChangedDrawing changed;
  for (const NetCount& net : same) changed.unchangedByNet.emplace_back(net.net, net.count);
  const DrawnElement& any = oldBegin != oldEnd ? *oldBegin : *newBegin;
  const std::uint64_t key = ChangedDrawingKey(any.pass, any.shape);
  const std::uint64_t reassignedBefore = pass.reassigned;
  // What is left on both sides moved to another net: paired in net order.
  std::size_t i = 0;
  std::size_t j = 0;
  const auto note = [&nets](std::uint64_t net, std::uint64_t ChangeCounts::*field,
                            std::uint64_t count) {
    if (net != 0) nets[net].*field += count;
  };
  while (i < oldLeft.size() && j < newLeft.size()) {
    const std::uint64_t paired = std::min(oldLeft[i].count, newLeft[j].count);
    pass.reassigned += paired;
    comparison.reassignedPairs[{any.pass, oldLeft[i].net, newLeft[j].net}] += paired;
    note(oldLeft[i].net, &ChangeCounts::reassigned, paired);
    note(newLeft[j].net, &ChangeCounts::reassigned, paired);
    oldLeft[i].count -= paired;
    newLeft[j].count -= paired;
    if (oldLeft[i].count == 0) ++i;
    if (newLeft[j].count == 0) ++j;
  }
  changed.reassigned = pass.reassigned - reassignedBefore;
  if (oldBegin != oldEnd) comparison.oldChanged.emplace(key, changed);
  if (newBegin != newEnd) comparison.newChanged.emplace(key, std::move(changed));
  for (; i < oldLeft.size(); ++i) {
    pass.removed += oldLeft[i].count;
    note(oldLeft[i].net, &ChangeCounts::removed, oldLeft[i].count);
  }
  for (; j < newLeft.size(); ++j) {
    pass.added += newLeft[j].count;
    note(newLeft[j].net, &ChangeCounts::added, newLeft[j].count);
  }
}

}  // namespace

std::uint64_t DrawingKey(std::uint64_t shape, std::int64_t x, std::int64_t y) {
  return MixHash(MixHash(shape, static_cast<std::uint64_t>(x)), static_cast<std::uint64_t>(y));
}

std::uint64_t ChangedDrawingKey(std::uint32_t pass, std::uint64_t drawingKey) {
  return MixHash(drawingKey, pass);
}

ElementClass ElementClassifier::Classify(std::uint32_t pass, std::uint64_t shape, std::int64_t x,
                                         std::int64_t y, std::uint64_t net) {
  const std::int64_t dx = oldSide_ ? offset_.dx : 0;
  const std::int64_t dy = oldSide_ ? offset_.dy : 0;
  const std::int64_t atX = SaturatedCoordinate(x) + dx;
  const std::int64_t atY = SaturatedCoordinate(y) + dy;
  const auto found = changed_.find(ChangedDrawingKey(pass, DrawingKey(shape, atX, atY)));
  if (found == changed_.end()) return ElementClass::Unchanged;
  ChangedDrawing& drawing = found->second;
  for (auto& [unchangedNet, count] : drawing.unchangedByNet) {
    if (unchangedNet == net && count > 0) {
      --count;
      return ElementClass::Unchanged;
    }
  }
  if (drawing.reassigned > 0) {
    --drawing.reassigned;
    return ElementClass::Reassigned;
  }
  return oldSide_ ? ElementClass::Removed : ElementClass::Added;
}

bool ElementComparison::Identical() const {
  return std::none_of(passes.begin(), passes.end(),
                      [](const ChangeCounts& counts) { return counts.Changed(); });
}

void KeyElements(std::vector<DrawnElement>& elements, const DesignOffset& offset) {
  for (DrawnElement& element : elements) element.shape = ElementKey(element, offset);
  SortElements(elements);
}

ElementComparison CompareElements(std::vector<DrawnElement>& oldElements,
                                  std::vector<DrawnElement>& newElements, std::size_t passCount,
                                  const DesignOffset& offset) {
  KeyElements(oldElements, offset);
  KeyElements(newElements, {});
  return CompareKeyedElements(oldElements, newElements, passCount);
}

ElementComparison CompareKeyedElements(const std::vector<DrawnElement>& oldElements,
                                       const std::vector<DrawnElement>& newElements,
                                       std::size_t passCount) {
  ElementComparison comparison;
  comparison.passes.resize(passCount);
  std::vector<NetCount> oldLeft;
  std::vector<NetCount> newLeft;
  std::vector<NetCount> same;
  const DrawnElement* o = oldElements.data();
  const DrawnElement* const oEnd = o + oldElements.size();
  const DrawnElement* n = newElements.data();
  const DrawnElement* const nEnd = n + newElements.size();
  const auto before = [](const DrawnElement& a, const DrawnElement& b) {
    return std::tie(a.pass, a.shape) < std::tie(b.pass, b.shape);
  };
  const auto runEnd = [](const DrawnElement* at, const DrawnElement* end) {
    const DrawnElement* next = at;
    while (next != end && next->pass == at->pass && next->shape == at->shape) ++next;
    return next;
  };
  while (o != oEnd || n != nEnd) {
    const DrawnElement* oNext = o;
    const DrawnElement* nNext = n;
    std::uint32_t pass = 0;
    if (n == nEnd || (o != oEnd && before(*o, *n))) {
      oNext = runEnd(o, oEnd);
      pass = o->pass;
    } else if (o == oEnd || before(*n, *o)) {
      nNext = runEnd(n, nEnd);
      pass = n->pass;
    } else {
      oNext = runEnd(o, oEnd);
      nNext = runEnd(n, nEnd);
      pass = o->pass;
    }
    if (pass >= comparison.passes.size()) comparison.passes.resize(pass + 1);
    CompareDrawing(o, oNext, n, nNext, comparison.passes[pass], comparison, oldLeft, newLeft, same);
    o = oNext;
    n = nNext;
  }
  return comparison;
}

bool FindPassOffset(const std::vector<DrawnElement>& oldElements,
                    const std::vector<DrawnElement>& newElements, std::uint32_t pass,
                    DesignOffset& offset) {
  std::vector<DrawnElement> oldPass;
  std::vector<DrawnElement> newPass;
  for (const DrawnElement& element : oldElements) {
    if (element.pass == pass) oldPass.push_back(element);
  }
  for (const DrawnElement& element : newElements) {
    if (element.pass == pass) newPass.push_back(element);
  }
  if (oldPass.empty() || oldPass.size() != newPass.size()) return false;
  const auto lowerLeft = [](const std::vector<DrawnElement>& elements) {
    std::int64_t x = elements.front().x;
    std::int64_t y = elements.front().y;
    for (const DrawnElement& element : elements) {
      x = std::min<std::int64_t>(x, element.x);
      y = std::min<std::int64_t>(y, element.y);
    }
    return std::pair{x, y};
  };
  const auto [oldX, oldY] = lowerLeft(oldPass);
  const auto [newX, newY] = lowerLeft(newPass);
  const DesignOffset found{newX - oldX, newY - oldY};
  // The outline is its drawing: nets do not count here.
  for (DrawnElement& element : oldPass) element.net = 0;
  for (DrawnElement& element : newPass) element.net = 0;
  const ElementComparison check = CompareElements(oldPass, newPass, pass + 1, found);
  if (check.passes[pass].Changed()) return false;
  offset = found;
  return true;
}

}  // namespace laytint
