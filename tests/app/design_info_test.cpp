/*
 * Checks the text DescribeDesign writes for a design and its page setup: the extents in design
 * units and in millimetres, the paper, the marked layers split into those with a box, those
 * without one and the group beyond the table, and the count of nets.
 */
#include "app/design_info.h"

#include <gtest/gtest.h>

#include <string>

namespace laytint {
namespace {

DesignInUse Board() {
  DesignInUse design;
  design.path.designPath = "/boards/board.ORV";
  design.extents = {.minX = 100000, .maxX = 1850000, .minY = -5000, .maxY = 1200000};
  // The flags are set out of order, and the report lists them by number. At 10000 design units a
  // millimetre, 1850000 - 100000 = 1750000 gives the 175 mm width.
  for (const int number : {55, 1, 17, 42, 45, 61, 64, 65}) {
    design.presence.flags[static_cast<std::size_t>(number)] = true;
  }
  design.netColours = {-1, 3, 5, 0};
  return design;
}

TEST(DescribeDesignTest, ListsExtentsPaperMarkedLayersAndNets) {
  const DesignInUse design = Board();
  const std::string text = DescribeDesign(design, SetUpPage(design.extents, 1));
  EXPECT_EQ(text,
            "design: /boards/board.ORV\n"
            "extents: X 100000 .. 1850000, Y -5000 .. 1200000 (design units)\n"
            "extents: X 10 .. 185 mm, Y -0.5 .. 120 mm\n"
            "size: 175 x 120.5 mm\n"
            "paper: A4 横, MediaBox [ 0 0  842  595 ]\n"
            "layers: TOP1 1, BOT1 17, P角度A 42, OUTLB 55, RATSB 64\n"
            "marked without a box: ERRUA 45, ERRLB 61\n"
            "group and mask not in the layer table: marked (65)\n"
            "nets: 3\n");
}

TEST(DescribeDesignTest, EmptyDesignHasNoLayersAndNoNets) {
  DesignInUse design;
  design.path.designPath = "empty.ORV";
  const std::string text = DescribeDesign(design, SetUpPage(design.extents, 2));
  EXPECT_NE(text.find("paper: A3 横, MediaBox [ 0 0 1190  842 ]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("layers: none\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("without a box"), std::string::npos) << text;
  EXPECT_EQ(text.find("(65)"), std::string::npos) << text;
  EXPECT_NE(text.find("nets: 0\n"), std::string::npos) << text;

  // A colour list of one entry still counts no net, as the empty list does.
  design.netColours = {-1};
  EXPECT_NE(DescribeDesign(design, PageSetup{}).find("nets: 0\n"), std::string::npos);
}

}  // namespace
}  // namespace laytint
