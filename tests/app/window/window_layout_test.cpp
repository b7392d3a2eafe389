// Twips to pixels, and the layer boxes against the drawing order of a save.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "layers/layer_table.h"
#include "app/window/window_layout.h"

namespace laytint {
namespace {

TEST(TwipsToPixels, FifteenTwipsMakeAPixelAt96DotsPerInch) {
  EXPECT_EQ(TwipsToPixels(TwipsRect{180, 180, 1155, 375}, 96), QRect(12, 12, 77, 25));
  EXPECT_EQ(TwipsToPixels(5085, 96), 339);
  EXPECT_EQ(TwipsToPixels(8625, 96), 575);
  EXPECT_EQ(TwipsToPixels(5085, 144), 509);  // 508.5 rounds up
}

TEST(TwipsToPixels, ControlsThatTouchInTwipsTouchInPixels) {
  // At 120 dots per inch a twip is 1/12 pixel: edges round, widths follow from them.
  const QRect left = TwipsToPixels(TwipsRect{100, 0, 1000, 10}, 120);
  const QRect right = TwipsToPixels(TwipsRect{1100, 0, 1000, 10}, 120);
  EXPECT_EQ(left.right() + 1, right.left());
}

TEST(LayerBoxes, StandInTheDrawingOrderOfASave) {
  ASSERT_EQ(kLayerBoxes.size(), kDrawingOrder.size());
  std::set<int> labels;
  for (std::size_t i = 0; i < kLayerBoxes.size(); ++i) {
    EXPECT_EQ(kLayerBoxes[i].layer, kDrawingOrder[i]) << i;
    labels.insert(PresenceLabelNumber(kLayerBoxes[i].number));
  }
  EXPECT_EQ(labels.size(), kLayerBoxes.size());
  EXPECT_EQ(*labels.begin(), 11);
  EXPECT_EQ(*labels.rbegin(), 74);
  EXPECT_EQ(labels.count(55) + labels.count(58) + labels.count(71) + labels.count(73), 0u);
}

TEST(LayerBoxes, ColumnsDoNotOverlapTheNextColumnsLabels) {
  for (const LayerBoxEntry& box : kLayerBoxes) {
    const TwipsRect place = LayerBoxPlace(box);
    EXPECT_LE(place.left + place.width, PresenceLabelPlace(box).left + 1080) << box.name;
    EXPECT_LE(place.left + place.width, kClientWidthTwips) << box.name;
  }
}

}  // namespace
}  // namespace laytint
