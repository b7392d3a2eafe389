// The comparison of two sides' elements: the counts of each pass, and the class each element is
// then told by the classifier, which must agree with the counts element for element. A table of
// sides, with one row whose expectation is wrong on purpose.
#include "diff/compare_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace laytint {
namespace {

constexpr std::uint64_t kTrack = 0x1111;
constexpr std::uint64_t kPad = 0x2222;

DrawnElement Element(std::uint64_t shape, std::int64_t x, std::uint64_t net, PassSet passes) {
  return DrawnElement{shape, net, x, 0, passes};
}

using Counts = std::array<std::uint64_t, 4>;  // added, removed, reassigned, unchanged

struct CompareCase {
  std::string name;
  std::vector<DrawnElement> oldSide;
  std::vector<DrawnElement> newSide;
  DesignOffset offset;
  std::vector<Counts> passes;  // by pass
  // The classes of each side's elements, pass by pass, as the classifier tells them, in the
  // order the elements are listed (each element once for each of its passes, lowest first).
  std::vector<ElementClass> oldClasses;
  std::vector<ElementClass> newClasses;
  bool wrongOnPurpose = false;
};

void PrintTo(const CompareCase& row, std::ostream* out) { *out << row.name; }

using enum ElementClass;

std::vector<ElementClass> Classes(const std::vector<DrawnElement>& elements,
                                  const ChangedDrawings& changed, bool oldSide,
                                  const DesignOffset& offset) {
  ElementClassifier classifier(changed, oldSide, offset);
  std::vector<ElementClass> classes;
  for (const DrawnElement& element : elements) {
    for (std::uint32_t pass = 0; pass < kMostPasses; ++pass) {
      if ((element.passes & PassBit(pass)) == 0) continue;
      classes.push_back(
          classifier.Classify(pass, element.shape, element.x, element.y, element.net));
    }
  }
  return classes;
}

class CompareElementsCases : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareElementsCases, CountsAndClassesAgree) {
  const CompareCase& row = GetParam();
  std::vector<DrawnElement> oldKeyed = row.oldSide;
  std::vector<DrawnElement> newKeyed = row.newSide;
  const ElementComparison comparison =
      CompareElements(oldKeyed, newKeyed, row.passes.size(), row.offset);
  std::vector<Counts> counts;
  for (const ChangeCounts& pass : comparison.passes) {
    counts.push_back({pass.added, pass.removed, pass.reassigned, pass.unchanged});
  }
  const bool same =
      counts == row.passes &&
      Classes(row.oldSide, comparison.oldChanged, true, row.offset) == row.oldClasses &&
      Classes(row.newSide, comparison.newChanged, false, row.offset) == row.newClasses;
  EXPECT_EQ(same, !row.wrongOnPurpose);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, CompareElementsCases,
    ::testing::Values(
        CompareCase{"SameElementIsUnchanged",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {},
                    {{0, 0, 0, 1}},
                    {Unchanged},
                    {Unchanged}},
        CompareCase{"OtherNetIsReassigned",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 10, 2, PassBit(0))},
                    {},
                    {{0, 0, 1, 0}},
                    {Reassigned},
                    {Reassigned}},
        CompareCase{"MovedIsRemovedAndAdded",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 11, 1, PassBit(0))},
                    {},
                    {{1, 1, 0, 0}},
                    {Removed},
                    {Added}},
        CompareCase{"OffsetMovesTheOldSide",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 11, 1, PassBit(0))},
                    {1, 0},
                    {{0, 0, 0, 1}},
                    {Unchanged},
                    {Unchanged}},
        // One drawing on passes 0 and 1 in the old design, on pass 0 alone in the new one:
        // pass 1 lost it, pass 0 kept it.
        CompareCase{"PassSetsTellEachPassApart",
                    {Element(kPad, 10, 1, PassBit(0) | PassBit(1))},
                    {Element(kPad, 10, 1, PassBit(0))},
                    {},
                    {{0, 0, 0, 1}, {0, 1, 0, 0}},
                    {Unchanged, Removed},
                    {Unchanged}},
        // Two alike on nets 1 and 2 become two alike on nets 2 and 3: the one on net 2 stayed,
        // the other moved from 1 to 3.
        CompareCase{"OneDrawingOnSeveralNets",
                    {Element(kTrack, 10, 1, PassBit(0)), Element(kTrack, 10, 2, PassBit(0))},
                    {Element(kTrack, 10, 3, PassBit(0)), Element(kTrack, 10, 2, PassBit(0))},
                    {},
                    {{0, 0, 1, 1}},
                    {Reassigned, Unchanged},
                    {Reassigned, Unchanged}},
        // A duplicate record: the second of two alike has no partner.
        CompareCase{"DuplicateIsAdded",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 10, 1, PassBit(0)), Element(kTrack, 10, 1, PassBit(0))},
                    {},
                    {{1, 0, 0, 1}},
                    {Unchanged},
                    {Unchanged, Added}},
        CompareCase{"AWrongExpectationIsSeen",
                    {Element(kTrack, 10, 1, PassBit(0))},
                    {Element(kTrack, 10, 2, PassBit(0))},
                    {},
                    {{0, 0, 1, 0}},
                    {Removed},
                    {Added},
                    true}),
    [](const ::testing::TestParamInfo<CompareCase>& row) { return row.param.name; });

// A comparison that keys each side on its own (as the job does on two threads) finds what one
// keyed by CompareElements finds.
TEST(CompareElements, KeyedApartIsTheSame) {
  std::vector<DrawnElement> oldSide{Element(kTrack, 10, 1, PassBit(0)),
                                    Element(kPad, 20, 2, PassBit(0) | PassBit(3))};
  std::vector<DrawnElement> newSide{Element(kPad, 20, 2, PassBit(3)),
                                    Element(kTrack, 10, 1, PassBit(0))};
  std::vector<DrawnElement> oldCopy = oldSide;
  std::vector<DrawnElement> newCopy = newSide;
  const ElementComparison whole = CompareElements(oldCopy, newCopy, 4);
  KeyElements(oldSide);
  KeyElements(newSide);
  const ElementComparison apart = CompareKeyedElements(oldSide, newSide, 4);
  ASSERT_EQ(whole.passes.size(), apart.passes.size());
  for (std::size_t pass = 0; pass < whole.passes.size(); ++pass) {
    EXPECT_EQ(whole.passes[pass].removed, apart.passes[pass].removed) << pass;
    EXPECT_EQ(whole.passes[pass].unchanged, apart.passes[pass].unchanged) << pass;
  }
  EXPECT_EQ(apart.passes[0].removed, 1u);  // the pad left pass 0
  EXPECT_EQ(apart.passes[3].unchanged, 1u);
}

}  // namespace
}  // namespace laytint
