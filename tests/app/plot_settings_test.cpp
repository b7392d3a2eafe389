/*
 * Checks the plot settings and how the window's ticks turn into them. TakeSaveSettings rebuilds
 * the space-terminated LayerList in the fixed kLayerListOrder, dropping unknown and unselectable
 * names, copies the option flags and derives the hole mode. SplitLayerList reads such a list back.
 * These tests pin the defaults, the order, the hole-mode precedence and where the split stops.
 */
#include "app/plot_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layer_table.h"

namespace laytint {
namespace {

TEST(PlotSettingsTest, DefaultsPlotTheOutlineSolidWithHolesAndTitleBlock) {
  const PlotSettings settings;
  // Each identifier in the list is followed by one space, so even a single layer carries a
  // trailing space.
  EXPECT_EQ(settings.LayerList, "OUTLB ");
  EXPECT_TRUE(settings.OPT1);
  EXPECT_FALSE(settings.OPT2);
  EXPECT_FALSE(settings.OPT3);
  EXPECT_EQ(settings.HoleMode, '1');
  EXPECT_FALSE(settings.LAYER_Check);
  EXPECT_EQ(settings.OBOE, 1);
  EXPECT_EQ(settings.TextBox1, 0.0001);
  EXPECT_EQ(settings.BAIRITU, 1);
  EXPECT_EQ(settings.FILEMEI, "FILE");
}

// The order is the layer table's without the seven rows that no box selects.
TEST(PlotSettingsTest, LayerListOrderIsTheTableOrderOfTheSelectableRows) {
  const std::vector<std::string> unselectable{"ERRUA", "OPT2",  "OPT3", "OPT4",
                                              "ERRLB", "OPT2B", "OPT3B"};
  std::vector<std::string_view> expected;
  for (const LayerEntry& entry : LayerTable()) {
    const bool hidden =
        std::find(unselectable.begin(), unselectable.end(), entry.identifier) != unselectable.end();
    // The streamed identifier names the row whose selectability disagrees with the table.
    EXPECT_EQ(IsSelectableLayer(entry.identifier), !hidden) << entry.identifier;
    if (!hidden) expected.push_back(entry.identifier);
  }
  EXPECT_EQ(std::vector<std::string_view>(kLayerListOrder.begin(), kLayerListOrder.end()),
            expected);
  // The match is case-sensitive, and an empty name is never selectable.
  EXPECT_FALSE(IsSelectableLayer("top1"));
  EXPECT_FALSE(IsSelectableLayer(""));
}

TEST(TakeSaveSettingsTest, BuildsTheListInTheFixedOrderWhateverTheTickOrder) {
  PlotSettings settings;
  WindowTicks ticks;
  ticks.layers = {"RATSB", "BOT2", "P角度A", "TOP3", "ERRUA", "nonsense"};
  TakeSaveSettings(ticks, settings);
  // The tick order, the unselectable ERRUA and the unknown name make no difference: the result is
  // in table order, and the multi-byte P角度A passes through whole.
  EXPECT_EQ(settings.LayerList, "TOP3 BOT2 P角度A RATSB ");
  EXPECT_EQ(SplitLayerList(settings.LayerList),
            (std::vector<std::string>{"TOP3", "BOT2", "P角度A", "RATSB"}));

  ticks.layers.clear();
  TakeSaveSettings(ticks, settings);
  // An empty tick list replaces the default "OUTLB " with an empty list rather than keeping it.
  EXPECT_EQ(settings.LayerList, "");
  EXPECT_TRUE(SplitLayerList(settings.LayerList).empty());
}

TEST(TakeSaveSettingsTest, CopiesTheOptionFlags) {
  PlotSettings settings;
  WindowTicks ticks;
  ticks.OPT1 = false;
  ticks.OPT2 = true;
  ticks.OPT3 = true;
  ticks.LAYER_Check = true;
  TakeSaveSettings(ticks, settings);
  EXPECT_FALSE(settings.OPT1);
  EXPECT_TRUE(settings.OPT2);
  EXPECT_TRUE(settings.OPT3);
  EXPECT_TRUE(settings.LAYER_Check);
}

TEST(TakeSaveSettingsTest, HolesByLayerWinOverPlainHoles) {
  struct Case {
    bool OPT4;
    bool NCIVH;
    char HoleMode;
  };
  for (const Case c : {Case{false, false, '0'}, Case{true, false, '1'}, Case{false, true, '2'},
                       Case{true, true, '2'}}) {
    PlotSettings settings;
    WindowTicks ticks;
    ticks.OPT4 = c.OPT4;
    ticks.NCIVH = c.NCIVH;
    TakeSaveSettings(ticks, settings);
    EXPECT_EQ(settings.HoleMode, c.HoleMode) << "OPT4 " << c.OPT4 << ", NCIVH " << c.NCIVH;
  }
}

TEST(SplitLayerListTest, EndsAtTheEmptyElementAfterTheLastSpace) {
  EXPECT_EQ(SplitLayerList("OUTLB "), std::vector<std::string>{"OUTLB"});
  EXPECT_EQ(SplitLayerList("OUTLB"), std::vector<std::string>{"OUTLB"});
  // The double space yields an empty element, and the split stops there, so GND1 is lost.
  EXPECT_EQ(SplitLayerList("TOP1 BOT1  GND1 "), (std::vector<std::string>{"TOP1", "BOT1"}));
}

}  // namespace
}  // namespace laytint
