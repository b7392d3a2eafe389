#include "layers/colour_palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/plot_settings.h"
#include "support/recording_canvas.h"

namespace laytint {
namespace {

struct StrokeCase {
  double index;
  const char* colour;
};

class StrokeColourTest : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(StrokeColourTest, LooksTheIndexUpByValue) {
  EXPECT_EQ(StrokeColour(GetParam().index), GetParam().colour) << GetParam().index;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeColourTest,
    ::testing::Values(StrokeCase{0, "0 0 0 RG"}, StrokeCase{1, "0 0 1 RG"},
                      StrokeCase{3, "1 0 1 RG"}, StrokeCase{7, "0.5 0.5 0.5 RG"},
                      StrokeCase{8, "0 0 0 RG"}, StrokeCase{11, "0.39 0 0.39 RG"},
                      StrokeCase{14, "0.5 0.5 0.25 RG"}, StrokeCase{20, "0.92 0.61 0.58 RG"},
                      StrokeCase{23, "0.52 0.84 0.46 RG"}, StrokeCase{31, "0.91 0.6 0.61 RG"},
                      StrokeCase{100, "1 1 1 RG"}, StrokeCase{-2, "0 0 0 RG"},
                      StrokeCase{-1, "0 0 0 RG"}, StrokeCase{15, "0 0 0 RG"},
                      StrokeCase{19, "0 0 0 RG"}, StrokeCase{32, "0 0 0 RG"},
                      StrokeCase{99, "0 0 0 RG"}, StrokeCase{101, "0 0 0 RG"},
                      StrokeCase{-3, "0 0 0 RG"}, StrokeCase{3.5, "0 0 0 RG"},
                      StrokeCase{99.9, "0 0 0 RG"}, StrokeCase{1e300, "0 0 0 RG"},
                      StrokeCase{std::numeric_limits<double>::quiet_NaN(), "0 0 0 RG"},
                      // the key is the number's decimal text: this one reads "3"
                      StrokeCase{3.0000000000000004, "1 0 1 RG"}));

struct NetCase {
  NetColourNumbers list;
  double net;
  const char* colour;
};

class NetColourTest : public ::testing::TestWithParam<NetCase> {};

TEST_P(NetColourTest, ColoursANetByItsEntry) {
  EXPECT_EQ(NetColour(GetParam().list, GetParam().net), GetParam().colour) << GetParam().net;
}

const NetColourNumbers kNets{-1, 5, 0, 12};

// Nets without an entry (beyond the list, no list read, not a whole number) are black.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetColourTest,
    ::testing::Values(NetCase{kNets, 1, "0 1 1 RG"}, NetCase{kNets, 2, "0 0 0 RG"},
                      NetCase{kNets, 3, "0 0.5 0 RG"}, NetCase{kNets, 0, "0 0 0 RG"},
                      NetCase{kNets, -1, "0 0 0 RG"}, NetCase{kNets, 4, "0 0 0 RG"},
                      NetCase{kNets, 1.5, "0 0 0 RG"}, NetCase{kNets, 1e30, "0 0 0 RG"},
                      NetCase{{}, 1, "0 0 0 RG"}, NetCase{{-1, 2.5}, 1, "0 0 0 RG"},
                      NetCase{{-1, 100}, 1, "1 1 1 RG"}));

TEST(ApplyNetColourTest, WritesOnlyInRatsColourModeAndOnlyWhenTheColourChanges) {
  const NetColourNumbers nets{-1, 3, 3, 5, 0, 8};
  PlotSettings settings;
  testing::RecordingCanvas canvas;

  settings.OPT3 = false;
  ApplyNetColour(canvas, settings, nets, 1);
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(canvas.CurrentColour(), "0 0 0 RG");

  settings.OPT3 = true;
  for (const double net : {1.0, 2.0, 3.0, 0.0, 4.0, 5.0, -7.0, 9.0, 1.0}) {
    ApplyNetColour(canvas, settings, nets, net);
  }
  // Nets 1 and 2 share colour 3; nets 0, 4 (colour 0), 5 (colour 8), -7 and 9 are all black.
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"WriteLine(1 0 1 RG)", "WriteLine(0 1 1 RG)",
                                                    "WriteLine(0 0 0 RG)", "WriteLine(1 0 1 RG)"}));
  EXPECT_EQ(canvas.CurrentColour(), "1 0 1 RG");
}

}  // namespace
}  // namespace laytint
