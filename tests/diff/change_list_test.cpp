// The change list's clusters (nearby changed elements of one pass and class) and the renamed
// nets (a net whose every element went, unchanged, to one new name).
#include "diff/change_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "diff/change_markers.h"
#include "diff/element_canvas.h"

namespace laytint {
namespace {

constexpr std::int64_t kMm = 10000;

ChangedElement At(std::int64_t x0Mm, std::int64_t y0Mm, std::int64_t x1Mm, std::int64_t y1Mm,
                  std::uint32_t pass = 0, ElementClass elementClass = ElementClass::Removed,
                  std::uint64_t net = 1) {
  ChangedElement element;
  element.box = DesignBox{x0Mm * kMm, y0Mm * kMm, x1Mm * kMm, y1Mm * kMm};
  element.passes = PassBit(pass);
  element.elementClass = elementClass;
  element.net = net;
  element.oldSide = elementClass != ElementClass::Added;
  return element;
}

// Elements and the clusters they make: each cluster as its element count and box (mm).
struct ClusterCase {
  const char* name;
  std::vector<ChangedElement> elements;
  std::vector<std::vector<std::int64_t>> clusters;  // {elements, x0, y0, x1, y1}
};

void PrintTo(const ClusterCase& cluster, std::ostream* out) { *out << cluster.name; }

class Clustering : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(Clustering, GathersNearbyElementsOfOneLayerAndClass) {
  std::vector<std::vector<std::int64_t>> found;
  for (const ChangeCluster& cluster : ClusterChanges(GetParam().elements)) {
    found.push_back({static_cast<std::int64_t>(cluster.elements), cluster.box.x0 / kMm,
                     cluster.box.y0 / kMm, cluster.box.x1 / kMm, cluster.box.y1 / kMm});
  }
  EXPECT_EQ(found, GetParam().clusters);
}

INSTANTIATE_TEST_SUITE_P(Elements, Clustering,
                         ::testing::Values(ClusterCase{"TouchingBoxesAreOne",
                                                       {At(0, 0, 2, 1), At(2, 0, 4, 1)},
                                                       {{2, 0, 0, 4, 1}}},
                                           // Less than a millimetre apart, even across a grid line;
                                           // well beyond it, apart.
                                           ClusterCase{
                                               "NearIsUnderAMillimetre",
                                               {At(10, 10, 19, 11), At(-30, -30, -29, -29),
                                                At(20, 10, 25, 11)},
                                               {{1, -30, -30, -29, -29}, {2, 10, 10, 25, 11}}},
                                           ClusterCase{"FarApartAreTwo",
                                                       {At(0, 0, 1, 1), At(10, 0, 11, 1)},
                                                       {{1, 0, 0, 1, 1}, {1, 10, 0, 11, 1}}},
                                           // A chain: each near the next, the ends far apart.
                                           ClusterCase{"NearnessChains",
                                                       {At(0, 0, 1, 1), At(40, 0, 41, 1),
                                                        At(1, 0, 21, 1), At(21, 0, 40, 1)},
                                                       {{4, 0, 0, 41, 1}}},
                                           ClusterCase{"ClassesStayApart",
                                                       {At(0, 0, 1, 1),
                                                        At(0, 0, 1, 1, 0, ElementClass::Added)},
                                                       {{1, 0, 0, 1, 1}, {1, 0, 0, 1, 1}}},
                                           ClusterCase{"LayersStayApartInDrawingOrder",
                                                       {At(5, 5, 6, 6, 3), At(5, 5, 6, 6, 1)},
                                                       {{1, 5, 5, 6, 6}, {1, 5, 5, 6, 6}}},
                                           // A reassigned element is found on both sides at one
                                           // place: counted once.
                                           ClusterCase{"ReassignedCountedOnce",
                                                       {At(0, 0, 1, 1, 0, ElementClass::Reassigned),
                                                        [] {
                                                          ChangedElement element =
                                                              At(0, 0, 1, 1, 0,
                                                                 ElementClass::Reassigned, 2);
                                                          element.oldSide = false;
                                                          return element;
                                                        }()},
                                                       {{1, 0, 0, 1, 1}}},
                                           // Beyond the grid's reach: three millimetres apart are
                                           // never near.
                                           ClusterCase{"ThreeMillimetresApartIsNotNear",
                                                       {At(0, 0, 1, 1), At(4, 0, 5, 1)},
                                                       {{1, 0, 0, 1, 1}, {1, 4, 0, 5, 1}}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Many large changes of one layer (holes made larger) are clustered on a coarser grid: those
// less than a millimetre apart still join, one far away stays apart.
TEST(Clustering, ManyLargeChangesKeepWhatIsNear) {
  std::vector<ChangedElement> elements;
  for (std::int64_t i = 0; i < 400; ++i) {
    // 4 mm wide, 0.5 mm apart: far more cells than four each on a grid of 1 mm.
    ChangedElement element = At(0, 0, 1, 1);
    element.box = DesignBox{i * 45000, 0, i * 45000 + 40000, 40000};
    elements.push_back(element);
  }
  ChangedElement far = At(0, 0, 1, 1);
  far.box = DesignBox{-5000000, 0, -4960000, 40000};
  elements.push_back(far);
  const std::vector<ChangeCluster> clusters = ClusterChanges(elements);
  ASSERT_EQ(clusters.size(), 2u);
  EXPECT_EQ(clusters[0].elements, 1u);
  EXPECT_EQ(clusters[1].elements, 400u);
}

TEST(Clustering, ReassignedClusterKeepsBothSidesNets) {
  ChangedElement newSide = At(0, 0, 1, 1, 0, ElementClass::Reassigned, 7);
  newSide.oldSide = false;
  const std::vector<ChangeCluster> clusters = ClusterChanges(
      std::vector<ChangedElement>{At(0, 0, 1, 1, 0, ElementClass::Reassigned, 9), newSide,
                                  At(0, 0, 1, 1, 0, ElementClass::Reassigned, 0)});
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].oldNets, std::vector<std::uint64_t>{9});
  EXPECT_EQ(clusters[0].newNets, std::vector<std::uint64_t>{7});
}

// Net keys as the comparison makes them for named nets.
std::uint64_t Named(const std::string& name) { return TextHash(name) | kNamedNetBit; }

// A comparison of two passes whose reassigned elements went (pass, old net, new net, count),
// with net counts to match.
ElementComparison Reassigned(
    const std::vector<std::tuple<std::uint32_t, std::string, std::string, std::uint64_t>>& moves) {
  ElementComparison comparison;
  comparison.passes.resize(2);
  for (const auto& [pass, from, to, count] : moves) {
    comparison.reassignedPairs[{pass, Named(from), Named(to)}] += count;
    comparison.passes[pass].reassigned += count;
    comparison.nets[Named(from)].reassigned += count;
    comparison.nets[Named(to)].reassigned += count;
  }
  return comparison;
}

struct RenameCase {
  const char* name;
  ElementComparison comparison;
  NetNames oldNames;
  NetNames newNames;
  std::vector<std::string> renames;  // "A>B"
};

void PrintTo(const RenameCase& rename, std::ostream* out) { *out << rename.name; }

class Renames : public ::testing::TestWithParam<RenameCase> {};

TEST_P(Renames, AreFoundOnlyWhereANetMovedWhole) {
  ElementComparison comparison = GetParam().comparison;
  const std::vector<NetRename> renames =
      FindRenames(comparison, GetParam().oldNames, GetParam().newNames);
  std::vector<std::string> found;
  for (const NetRename& rename : renames) found.push_back(rename.oldName + ">" + rename.newName);
  EXPECT_EQ(found, GetParam().renames);
  // A renamed net's elements count as unchanged, and its nets leave the list; what is left
  // stays as it was.
  std::uint64_t renamedElements = 0;
  for (const NetRename& rename : renames) {
    renamedElements += rename.elements;
    EXPECT_FALSE(comparison.nets.contains(rename.oldNet));
    EXPECT_FALSE(comparison.nets.contains(rename.newNet));
  }
  std::uint64_t reassignedBefore = 0;
  std::uint64_t reassignedAfter = 0;
  std::uint64_t unchangedAfter = 0;
  for (std::size_t pass = 0; pass < comparison.passes.size(); ++pass) {
    reassignedBefore += GetParam().comparison.passes[pass].reassigned;
    reassignedAfter += comparison.passes[pass].reassigned;
    unchangedAfter += comparison.passes[pass].unchanged;
  }
  EXPECT_EQ(reassignedAfter + renamedElements, reassignedBefore);
  EXPECT_EQ(unchangedAfter, renamedElements);
}

ElementComparison WithRemoval(ElementComparison comparison, const std::string& net) {
  comparison.passes[0].removed += 1;
  comparison.nets[Named(net)].removed += 1;
  return comparison;
}

INSTANTIATE_TEST_SUITE_P(
    Nets, Renames,
    ::testing::Values(
        RenameCase{"WholeNetOverTwoLayers",
                   Reassigned({{0, "SDA", "SDA_1", 3}, {1, "SDA", "SDA_1", 2}}),
                   {"", "SDA", "GND"},
                   {"", "GND", "SDA_1"},
                   {"SDA>SDA_1"}},
        RenameCase{"TwoRenamesInNameOrder",
                   Reassigned({{0, "SDA", "I2C_SDA", 3}, {0, "SCL", "I2C_SCL", 2}}),
                   {"", "SDA", "SCL"},
                   {"", "I2C_SDA", "I2C_SCL"},
                   {"SCL>I2C_SCL", "SDA>I2C_SDA"}},
        // The old name still named in the new design: its other elements may have stayed.
        RenameCase{"OldNameStillThere",
                   Reassigned({{0, "SDA", "SDA_1", 3}}),
                   {"", "SDA"},
                   {"", "SDA", "SDA_1"},
                   {}},
        RenameCase{"NewNameAlreadyThere",
                   Reassigned({{0, "SDA", "SDA_1", 3}}),
                   {"", "SDA", "SDA_1"},
                   {"", "SDA_1"},
                   {}},
        RenameCase{"NetSplit",
                   Reassigned({{0, "SDA", "A", 3}, {1, "SDA", "B", 2}}),
                   {"", "SDA"},
                   {"", "A", "B"},
                   {}},
        RenameCase{"NetsMerged",
                   Reassigned({{0, "A", "AB", 3}, {1, "B", "AB", 2}}),
                   {"", "A", "B"},
                   {"", "AB"},
                   {}},
        // Renamed, and one of its elements deleted too: told element by element.
        RenameCase{"RenamedWithAnEdit",
                   WithRemoval(Reassigned({{0, "SDA", "SDA_1", 3}}), "SDA"),
                   {"", "SDA"},
                   {"", "SDA_1"},
                   {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
// The numbers of rings that fall together, as the ring tells them.
TEST(RingNumbers, RunsOfThreeOrMoreAreFirstAndLast) {
  const struct {
    std::vector<std::size_t> numbers;
    std::string text;
  } cases[] = {
      {{7}, "7"},
      {{1, 2}, "1,2"},
      {{1, 2, 3}, "1-3"},
      {{1, 2, 3, 5, 7, 8}, "1-3,5,7,8"},
      {{4, 9, 10, 11, 12, 30}, "4,9-12,30"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumbersText(c.numbers), c.text);
}

}  // namespace laytint
