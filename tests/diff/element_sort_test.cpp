// The elements' sort gives the order a comparison sort by (shape, net, passes) gives, and keeps
// every element: checked on the cases its buckets treat apart, and against std::sort.
#include "diff/element_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace laytint {
namespace {

std::tuple<std::uint64_t, std::uint64_t, PassSet> SortedBy(const DrawnElement& e) {
  return {e.shape, e.net, e.passes};
}

std::tuple<std::uint64_t, std::uint64_t, PassSet, std::int64_t, std::int64_t> Whole(
    const DrawnElement& e) {
  return {e.shape, e.net, e.passes, e.x, e.y};
}

// The same order of (shape, net, passes), and the same elements: those equal in all three may
// come in any order.
bool SameOrder(std::vector<DrawnElement> sorted, std::vector<DrawnElement> expected) {
  if (sorted.size() != expected.size()) return false;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (SortedBy(sorted[i]) != SortedBy(expected[i])) return false;
  }
  const auto byWhole = [](const DrawnElement& a, const DrawnElement& b) {
    return Whole(a) < Whole(b);
  };
  std::sort(sorted.begin(), sorted.end(), byWhole);
  std::sort(expected.begin(), expected.end(), byWhole);
  return std::equal(
      sorted.begin(), sorted.end(), expected.begin(),
      [](const DrawnElement& a, const DrawnElement& b) { return Whole(a) == Whole(b); });
}

struct SortCase {
  std::string name;
  std::size_t count;
  std::uint64_t passMask;      // the pass set's bits that vary
  std::uint64_t shapeMask;     // the shape bits that vary; the rest as in kFixedShape
  std::uint64_t netMask;       // the net bits that vary
  bool spoilExpected = false;  // two elements of the expected order swapped: must not match
};

void PrintTo(const SortCase& row, std::ostream* out) { *out << row.name; }

constexpr std::uint64_t kFixedShape = 0x5a5a5a5a5a5a5a5aULL;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

std::vector<DrawnElement> Elements(const SortCase& row) {
  std::mt19937_64 random(20240611);
  std::vector<DrawnElement> elements;
  for (std::size_t i = 0; i < row.count; ++i) {
    DrawnElement element{};
    element.passes = random() & row.passMask;
    element.shape = (kFixedShape & ~row.shapeMask) | (random() & row.shapeMask);
    element.net = random() & row.netMask;
    element.x = static_cast<std::int64_t>(i);  // tells apart elements equal in the rest
    element.y = -static_cast<std::int64_t>(i);
    elements.push_back(element);
  }
  return elements;
}

class ElementSort : public testing::TestWithParam<SortCase> {};

TEST_P(ElementSort, OrdersAsAComparisonSort) {
  const SortCase& row = GetParam();
  std::vector<DrawnElement> sorted = Elements(row);
  std::vector<DrawnElement> expected = sorted;
  std::sort(expected.begin(), expected.end(),
            [](const DrawnElement& a, const DrawnElement& b) { return SortedBy(a) < SortedBy(b); });
  if (row.spoilExpected) {
    const auto differs = std::adjacent_find(
        expected.begin(), expected.end(),
        [](const DrawnElement& a, const DrawnElement& b) { return SortedBy(a) != SortedBy(b); });
    ASSERT_NE(differs, expected.end());
    std::iter_swap(differs, differs + 1);
  }
  SortElements(sorted);
  EXPECT_EQ(SameOrder(sorted, expected), !row.spoilExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementSort,
    testing::Values(
        SortCase{"Empty", 0, 1, kAll, kAll}, SortCase{"OneElement", 1, 1, kAll, kAll},
        SortCase{"FewSortedByComparison", 50, 3, kAll, kAll},
        // Many elements, few distinct: buckets that stay large to the shape's last byte.
        SortCase{"Duplicates", 5000, 1, 0x3, 0x1}, SortCase{"AllOfOnePass", 20000, 0, kAll, kAll},
        SortCase{"KeysEqualInTopBits", 20000, 3, 0xffff, kAll},
        SortCase{"KeysEqualInAllButTheTopBits", 20000, 3, 0xff00000000000000ULL, kAll},
        SortCase{"OneShapeOrderedByNet", 5000, 0, 0, kAll},
        SortCase{"OneShapeAndNetOrderedByPasses", 5000, kAll, 0, 0},
        SortCase{"Random", 200000, kAll, kAll, kAll},
        SortCase{"SpoiltExpectationIsSeen", 20000, kAll, kAll, kAll, true}),
    [](const testing::TestParamInfo<SortCase>& row) { return row.param.name; });

}  // namespace
}  // namespace laytint
