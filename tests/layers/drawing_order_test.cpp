// The drawing order of a plot and the defaults of its options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/plot_options.h"
#include "layers/layer_table.h"

namespace laytint {
namespace {

TEST(PlotOptionsTest, DefaultsPlotTheOutlineSolidWithHolesAndTitleBlock) {
  const PlotOptions options;
  EXPECT_EQ(options.layers, std::vector<std::string>{"OUTLB"});
  EXPECT_EQ(options.display, Display::Solid);
  EXPECT_FALSE(options.mirror);
  EXPECT_EQ(options.colouring, Colouring::Black);
  EXPECT_EQ(options.holes, HoleMarks::All);
  EXPECT_FALSE(options.densityMap);
  EXPECT_TRUE(options.metalMaskCheck);
  EXPECT_TRUE(options.titleBlock);
  EXPECT_EQ(options.singleLineWidthMm, 0.0001);
  EXPECT_EQ(options.scale, 1);
  EXPECT_EQ(options.nameSuffix, "FILE");
}

// The order is the layer table's without the seven rows that cannot be chosen.
TEST(DrawingOrderTest, IsTheTableOrderOfTheSelectableRows) {
  const std::vector<std::string> unselectable{"ERRUA", "OPT2",  "OPT3", "OPT4",
                                              "ERRLB", "OPT2B", "OPT3B"};
  std::vector<std::string_view> expected;
  for (const LayerEntry& entry : LayerTable()) {
    const bool hidden =
        std::find(unselectable.begin(), unselectable.end(), entry.identifier) != unselectable.end();
    EXPECT_EQ(IsSelectableLayer(entry.identifier), !hidden) << entry.identifier;
    if (!hidden) expected.push_back(entry.identifier);
  }
  EXPECT_EQ(std::vector<std::string_view>(kDrawingOrder.begin(), kDrawingOrder.end()), expected);
  EXPECT_FALSE(IsSelectableLayer("top1"));
  EXPECT_FALSE(IsSelectableLayer(""));
}

TEST(DrawingOrderTest, ChosenLayersComeInTheFixedOrderOnceEach) {
  const std::vector<std::string> chosen{"RATSB", "BOT2", "P角度A", "TOP3", "ERRUA", "nonsense",
                                        "BOT2"};
  EXPECT_EQ(InDrawingOrder(chosen), (std::vector<std::string>{"TOP3", "BOT2", "P角度A", "RATSB"}));
  EXPECT_TRUE(InDrawingOrder(std::vector<std::string>{}).empty());
}

}  // namespace
}  // namespace laytint
