// The drawing order of a plot: the layer table's selectable rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "layers/layer_table.h"

namespace laytint {
namespace {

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
