#include "diff/change_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <numeric>
#include <set>
#include <tuple>

#include "diff/drawn_elements.h"
#include "diff/element_canvas.h"
#include "diff/record_feed.h"
#include "util/cp932.h"
#include "util/ranges_in_order.h"

namespace laytint {

namespace {

// A coordinate of a box: whole design units, outwards, within what a box holds (a value that is
// no number or beyond any output's lies at the far end).
constexpr double kFarthest = 4.0e18;
std::int64_t Clamped(double value) {
  if (!(value > -kFarthest)) return static_cast<std::int64_t>(-kFarthest);
  if (!(value < kFarthest)) return static_cast<std::int64_t>(kFarthest);
  return static_cast<std::int64_t>(value);
}
std::int64_t Down(double value) { return Clamped(std::floor(value)); }
std::int64_t Up(double value) { return Clamped(std::ceil(value)); }

// Sums up a record's drawing as the comparison does and keeps the box of each changed one.
class ChangeBoxCanvas final : public ElementCanvas {
 public:
  ChangeBoxCanvas(ElementClassifier& classifier, bool oldSide, const DesignOffset& offset,
                  std::vector<ChangedElement>& out)
      : classifier_(classifier),
        oldSide_(oldSide),
        dx_(oldSide ? offset.dx : 0),
        dy_(oldSide ? offset.dy : 0),
        out_(out) {}

  void BeginRecord() override {
    ElementCanvas::BeginRecord();
    any_ = false;
  }

  void DrawLine(double width, double x1, double y1, double x2, double y2) override {
    ElementCanvas::DrawLine(width, x1, y1, x2, y2);
    const double half = std::fabs(width) / 2;
    Extend(std::min(x1, x2) - half, std::min(y1, y2) - half, std::max(x1, x2) + half,
           std::max(y1, y2) + half);
  }
  void DrawCircle(double width, double cx, double cy, double radius) override {
    ElementCanvas::DrawCircle(width, cx, cy, radius);
    const double reach = std::fabs(radius) + std::fabs(width) / 2;
    Extend(cx - reach, cy - reach, cx + reach, cy + reach);
  }
  void FillRectangle(double cx, double cy, double width, double height) override {
    ElementCanvas::FillRectangle(cx, cy, width, height);
    const double halfWidth = std::fabs(width) / 2;
    const double halfHeight = std::fabs(height) / 2;
    Extend(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight);
  }

  void EndRecord(std::uint32_t pass, RecordNet& net) override {
    if (!Drew() || RecordLeftOut()) return;
    const DrawnShape drawn = Shape();
    const std::uint64_t key = net.Key();
    // The one place the change list asks what became of an element.
    const ElementClass elementClass =
        classifier_.Classify(pass, drawn.shape, drawn.x, drawn.y, key);
    if (elementClass == ElementClass::Unchanged) return;
    // A drawing of no extent (text, a polygon in page points: no pass draws one) lies at its
    // point.
    const DesignBox box =
        any_ ? DesignBox{Down(x0_) + dx_, Down(y0_) + dy_, Up(x1_) + dx_, Up(y1_) + dy_}
             : DesignBox{drawn.x + dx_, drawn.y + dy_, drawn.x + dx_, drawn.y + dy_};
    if (OnNewLine(net)) lineStart_ = out_.size();
    // The passes that changed a record alike share its element: a record has a handful.
    for (std::size_t i = lineStart_; i < out_.size(); ++i) {
      ChangedElement& same = out_[i];
      if (same.elementClass == elementClass && same.box.x0 == box.x0 && same.box.y0 == box.y0 &&
          same.box.x1 == box.x1 && same.box.y1 == box.y1) {
        same.passes |= PassBit(pass);
        return;
      }
    }
    ChangedElement& element = out_.emplace_back();
    element.passes = PassBit(pass);
    element.elementClass = elementClass;
    element.net = key;
    element.oldSide = oldSide_;
    element.box = box;
  }

 private:
  void Extend(double x0, double y0, double x1, double y1) {
    if (!any_) {
      x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
      any_ = true;
      return;
    }
    x0_ = std::min(x0_, x0);
    y0_ = std::min(y0_, y0);
    x1_ = std::max(x1_, x1);
    y1_ = std::max(y1_, y1);
  }

  ElementClassifier& classifier_;
  bool oldSide_;
  std::int64_t dx_;
  std::int64_t dy_;
  std::vector<ChangedElement>& out_;
  std::size_t lineStart_ = 0;  // the first element of the record's line
  bool any_ = false;
  double x0_ = 0;
  double y0_ = 0;
  double x1_ = 0;
  double y1_ = 0;
};

// Union-find over the members of a pass and class (fewer than 2^32: each takes dozens of bytes),
// with the path halved on every look-up.
class Clusters {
 public:
  explicit Clusters(std::size_t count) : parent_(count) {
    std::iota(parent_.begin(), parent_.end(), std::uint32_t{0});
  }
  std::uint32_t Root(std::uint32_t at) {
    while (parent_[at] != at) {
      parent_[at] = parent_[parent_[at]];
      at = parent_[at];
    }
    return at;
  }
  void Join(std::uint32_t a, std::uint32_t b) {
    a = Root(a);
    b = Root(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  std::vector<std::uint32_t> parent_;
};

// A cell of the grid (of one pass and class at a time) that a member's box covers: the cell's
// two coordinates, each within 32 bits, in one number, and the member.
struct CellCover {
  std::uint64_t cell;
  std::uint32_t member;
};

// The cell of a grid of `side` that holds `value` (towards minus infinity).
std::int64_t CellOf(std::int64_t value, std::int64_t side) {
  const std::int64_t cell = value / side;
  return value % side < 0 ? cell - 1 : cell;
}

void AddSorted(std::vector<std::uint64_t>& nets, std::uint64_t net) {
  if (net == 0) return;
  const auto at = std::lower_bound(nets.begin(), nets.end(), net);
  if (at == nets.end() || *at != net) nets.insert(at, net);
}

}  // namespace

const char* ElementClassName(ElementClass elementClass) {
  switch (elementClass) {
    case ElementClass::Added:
      return "added";
    case ElementClass::Removed:
      return "removed";
    case ElementClass::Reassigned:
      return "reassigned";
    case ElementClass::Unchanged:
      break;
  }
  return "unchanged";
}

std::vector<NetRename> FindRenames(ElementComparison& comparison, const NetNames& oldNames,
                                   const NetNames& newNames) {
  const auto named = [](const NetNames& names) {
    std::map<std::uint64_t, std::string> byKey;
    for (const std::string& name : names) {
      if (!name.empty()) byKey.emplace(TextHash(name) | kNamedNetBit, name);
    }
    return byKey;
  };
  const std::map<std::uint64_t, std::string> oldNamed = named(oldNames);
  const std::map<std::uint64_t, std::string> newNamed = named(newNames);
  // Where each net's reassigned elements went (old net) or came from (new net), of every pass.
  std::map<std::uint64_t, std::set<std::uint64_t>> partners;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> pairs;
  for (const auto& [key, count] : comparison.reassignedPairs) {
    const auto& [pass, oldNet, newNet] = key;
    partners[oldNet].insert(newNet);
    partners[newNet].insert(oldNet);
    pairs[{oldNet, newNet}] += count;
  }
  const auto only = [&partners](std::uint64_t net, std::uint64_t partner) {
    const auto found = partners.find(net);
    return found != partners.end() && found->second.size() == 1 &&
           *found->second.begin() == partner;
  };
  std::vector<NetRename> renames;
  for (const auto& [nets, count] : pairs) {
    const auto& [oldNet, newNet] = nets;
    if (oldNet == newNet || !oldNamed.contains(oldNet) || newNamed.contains(oldNet) ||
        !newNamed.contains(newNet) || oldNamed.contains(newNet) || !only(oldNet, newNet) ||
        !only(newNet, oldNet)) {
      continue;
    }
    const ChangeCounts& oldCounts = comparison.nets[oldNet];
    const ChangeCounts& newCounts = comparison.nets[newNet];
    if (oldCounts.added + oldCounts.removed + newCounts.added + newCounts.removed > 0) continue;
    renames.push_back(NetRename{oldNet, newNet, DecodeCp932(oldNamed.at(oldNet)),
                                DecodeCp932(newNamed.at(newNet)), count});
  }
  // What was counted reassigned on a renamed net stayed.
  for (const auto& [key, count] : comparison.reassignedPairs) {
    const auto& [pass, oldNet, newNet] = key;
    // The nets copied into the lambda: clang before 16 captures no structured binding.
    const bool renamed = std::any_of(renames.begin(), renames.end(),
                                     [oldNet = oldNet, newNet = newNet](const NetRename& r) {
                                       return r.oldNet == oldNet && r.newNet == newNet;
                                     });
    if (!renamed) continue;
    comparison.passes[pass].reassigned -= count;
    comparison.passes[pass].unchanged += count;
  }
  for (const NetRename& rename : renames) {
    comparison.nets.erase(rename.oldNet);
    comparison.nets.erase(rename.newNet);
  }
  std::sort(renames.begin(), renames.end(), [](const NetRename& a, const NetRename& b) {
    return std::tie(a.oldName, a.newName) < std::tie(b.oldName, b.newName);
  });
  return renames;
}

void CollectChangedElements(const DesignInUse& design, const DesignSource& source,
                            std::span<const std::string> layers, const CanvasStyle& style,
                            const ElementComparison& comparison, bool oldSide,
                            const DesignOffset& offset, std::span<const NetRename> renames,
                            std::vector<ChangedElement>& out,
                            const std::function<void(std::uint64_t)>& bytesRead) {
  ElementClassifier classifier(oldSide ? comparison.oldChanged : comparison.newChanged, oldSide,
                               offset);
  classifier.TakeRenamedNets(RenamedNets(renames, oldSide));
  ChangeBoxCanvas canvas(classifier, oldSide, offset, out);
  canvas.CheckWrittenOn(CheckedPage(design, style), style);
  std::vector<RecordPass> passes;
  const auto changed = [&comparison](std::size_t pass) {
    return pass < comparison.passes.size() && comparison.passes[pass].Changed();
  };
  for (std::size_t pass = 0; pass < layers.size(); ++pass) {
    if (!changed(pass)) continue;
    passes.push_back(RecordPass{layers[pass], &canvas, static_cast<std::uint32_t>(pass)});
  }
  if (changed(layers.size())) {
    passes.push_back(RecordPass{{}, &canvas, static_cast<std::uint32_t>(layers.size())});
  }
  if (passes.empty()) return;
  FeedRecords(design, source, passes, bytesRead);
}

std::vector<std::uint64_t> RenamedNets(std::span<const NetRename> renames, bool oldSide) {
  std::vector<std::uint64_t> nets;
  for (const NetRename& rename : renames) nets.push_back(oldSide ? rename.oldNet : rename.newNet);
  return nets;
}

std::vector<ChangeCluster> ClusterChanges(std::span<const ChangedElement> elements,
                                          const std::function<void()>& between) {
  constexpr std::uint32_t kNoCluster = std::numeric_limits<std::uint32_t>::max();
  // The cells a box covers, grown by half a cell, on a grid of `side`; none for an element
  // wider or taller than kMostCellsASide cells of 1 mm: it is a cluster of its own (a slot
  // whose offset stands for a value beyond 32 bits spans hundreds of metres).
  constexpr std::int64_t kMostCellsASide = 256;
  const auto range = [](const DesignBox& box, std::int64_t side) {
    const std::int64_t half = side / 2;
    return std::array<std::int64_t, 4>{CellOf(box.x0 - half, side), CellOf(box.x1 + half, side),
                                       CellOf(box.y0 - half, side), CellOf(box.y1 + half, side)};
  };
  // Also alone: an element whose cells lie beyond what 32 bits number (thousands of km away).
  const auto alone = [&](const DesignBox& box) {
    const auto r = range(box, kNearDesignUnits);
    constexpr std::int64_t kLeast = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    return r[1] - r[0] >= kMostCellsASide || r[3] - r[2] >= kMostCellsASide || r[0] < kLeast ||
           r[2] < kLeast || r[1] > kMost || r[3] > kMost;
  };
  PassSet passes = 0;
  for (const ChangedElement& element : elements) passes |= element.passes;
  std::vector<ChangeCluster> out;
  // One pass and class at a time: only their members and cells are held at once.
  std::vector<std::uint32_t> members;  // of one pass and class: indices of `elements`
  // Which members cover each cell: sorted by cell, so that those of one cell lie together (a
  // sixth of a hash map's memory for the same cells).
  std::vector<CellCover> covers;
  std::vector<std::uint32_t> clusterOfRoot;  // by member: its cluster in `out`, when a root
  for (; passes != 0; passes &= passes - 1) {
    const auto pass = static_cast<std::uint32_t>(std::countr_zero(passes));
    for (const ElementClass elementClass :
         {ElementClass::Removed, ElementClass::Added, ElementClass::Reassigned}) {
      if (between) between();
      members.clear();
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if ((elements[i].passes & PassBit(pass)) != 0 && elements[i].elementClass == elementClass) {
          members.push_back(static_cast<std::uint32_t>(i));
        }
      }
      if (members.empty()) continue;
      // Many large changes (a layer of holes made larger) would cover many cells each: the
      // grid grows coarser, a side twice as long each time, until the cells are at most a few
      // for each element. Two boxes less than 1 mm apart are near on any grid.
      std::int64_t side = kNearDesignUnits;
      constexpr std::uint64_t kCellsPerElement = 4;
      const std::uint64_t budget = kCellsPerElement * members.size() + 1024;
      std::uint64_t covered = 0;
      for (int coarser = 0; coarser < 16; ++coarser, side *= 2) {
        covered = 0;
        for (std::size_t k = 0; k < members.size() && covered <= budget; ++k) {
          const DesignBox& box = elements[members[k]].box;
          if (alone(box)) continue;
          const auto r = range(box, side);
          covered += static_cast<std::uint64_t>((r[1] - r[0] + 1) * (r[3] - r[2] + 1));
        }
        if (covered <= budget) break;
      }
      Clusters clusters(members.size());
      covers.clear();
      covers.reserve(static_cast<std::size_t>(std::min(covered, budget)));
      for (std::size_t k = 0; k < members.size(); ++k) {
        const DesignBox& box = elements[members[k]].box;
        if (alone(box)) continue;
        const auto r = range(box, side);
        for (std::int64_t x = r[0]; x <= r[1]; ++x) {
          for (std::int64_t y = r[2]; y <= r[3]; ++y) {
            const std::uint64_t cell =
                std::uint64_t{static_cast<std::uint32_t>(x)} << 32 | static_cast<std::uint32_t>(y);
            covers.push_back(CellCover{cell, static_cast<std::uint32_t>(k)});
          }
        }
      }
      std::sort(covers.begin(), covers.end(),
                [](const CellCover& a, const CellCover& b) { return a.cell < b.cell; });
      for (std::size_t i = 1; i < covers.size(); ++i) {
        if (covers[i].cell == covers[i - 1].cell) {
          clusters.Join(covers[i - 1].member, covers[i].member);
        }
      }
      covers.clear();
      clusterOfRoot.assign(members.size(), kNoCluster);
      for (std::uint32_t k = 0; k < members.size(); ++k) {
        const ChangedElement& element = elements[members[k]];
        std::uint32_t& of = clusterOfRoot[clusters.Root(k)];
        if (of == kNoCluster) {
          of = static_cast<std::uint32_t>(out.size());
          ChangeCluster& cluster = out.emplace_back();
          cluster.pass = pass;
          cluster.elementClass = elementClass;
          cluster.box = element.box;
        }
        ChangeCluster& cluster = out[of];
        DesignBox& box = cluster.box;
        box.x0 = std::min(box.x0, element.box.x0);
        box.y0 = std::min(box.y0, element.box.y0);
        box.x1 = std::max(box.x1, element.box.x1);
        box.y1 = std::max(box.y1, element.box.y1);
        AddSorted(element.oldSide ? cluster.oldNets : cluster.newNets, element.net);
        // A reassigned element is drawn on both sides, at one place.
        if (!(element.oldSide && element.elementClass == ElementClass::Reassigned)) {
          ++cluster.elements;
        }
      }
    }
  }
  const auto order = [](const ChangeCluster& c) {
    return std::tie(c.pass, c.box.x0, c.box.y0, c.elementClass, c.box.x1, c.box.y1, c.elements,
                    c.oldNets, c.newNets);
  };
  std::sort(out.begin(), out.end(),
            [&](const ChangeCluster& a, const ChangeCluster& b) { return order(a) < order(b); });
  return out;
}

std::vector<ChangeCluster> ListChanges(const DesignToRead& oldDesign, const DesignToRead& newDesign,
                                       std::span<const std::string> layers,
                                       const CanvasStyle& style,
                                       const ElementComparison& comparison,
                                       const DesignOffset& offset,
                                       std::span<const NetRename> renames,
                                       const ProgressFn& progress) {
  if (comparison.Identical()) return {};
  const DesignToRead* designs[2] = {&oldDesign, &newDesign};
  // Room for what both sides can find, reserved in each before: grown by doubling, the elements
  // would be copied and held twice over, and the smaller side is then joined to the larger
  // without a move of the larger. Room reserved past them costs no memory, since pages never
  // written are never mapped in.
  std::uint64_t most[2] = {0, 0};
  for (const ChangeCounts& counts : comparison.passes) {
    most[0] += counts.removed + counts.reassigned;
    most[1] += counts.added + counts.reassigned;
  }
  std::vector<ChangedElement> found[2];
  for (std::size_t side = 0; side < 2; ++side) {
    // An element changed on several passes is one: the design's bytes bound them too.
    most[side] = std::min(most[side], MostElements(designs[side]->design));
  }
  try {
    for (std::vector<ChangedElement>& side : found) {
      side.reserve(static_cast<std::size_t>(most[0] + most[1]));
    }
  } catch (const std::exception&) {
    // No room to be had at once (or more than a vector holds): they grow as they go.
  }
  std::uint64_t total = 0;
  for (const DesignToRead* design : designs) {
    if (const auto stamp = StampOf(design->source)) total += stamp->size;
  }
  // The clustering reads nothing: it reports the reads' last figure again between its layers,
  // so that an interrupt (a report that throws) stops it too.
  const RepeatableProgress repeated(progress);
  RangesInOrder ranges(2, repeated.Fn(), total);
  const std::vector<std::exception_ptr> failures = ranges.Run([&](std::size_t range) {
    CollectChangedElements(designs[range]->design, designs[range]->source, layers, style,
                           comparison, range == 0, offset, renames, found[range],
                           [&ranges, range](std::uint64_t done) { ranges.Report(range, done); });
  });
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  if (found[0].size() < found[1].size()) std::swap(found[0], found[1]);
  found[0].insert(found[0].end(), found[1].begin(), found[1].end());
  found[1] = {};
  return ClusterChanges(found[0], repeated.AgainFn());
}

}  // namespace laytint
