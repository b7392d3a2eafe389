/*
 * Checks that ApplyNetColour changes the canvas colour only under net colouring, where it looks
 * each net number up in the colour-number table, and that it writes only when the resulting colour
 * differs from the current one.
 */
#include "plot/plot_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_canvas.h"

namespace laytint {
namespace {

TEST(ApplyNetColourTest, WritesOnlyInRatsColourModeAndOnlyWhenTheColourChanges) {
  const NetColourNumbers nets{-1, 3, 3, 5, 0, 8};
  PlotOptions options;
  testing::RecordingCanvas canvas;

  // Black and layer colouring leave the canvas untouched, so its colour stays at the starting
  // black.
  for (const Colouring other : {Colouring::Black, Colouring::LayerColours}) {
    options.colouring = other;
    ApplyNetColour(canvas, options, nets, 1);
  }
  EXPECT_TRUE(canvas.calls.empty());
  EXPECT_EQ(canvas.CurrentColour(), kBlackColour);

  options.colouring = Colouring::NetColours;
  for (const double net : {1.0, 2.0, 3.0, 0.0, 4.0, 5.0, -7.0, 9.0, 1.0}) {
    ApplyNetColour(canvas, options, nets, net);
  }
  // Nets 1 and 2 share colour 3; nets 0, 4 (colour 0), 5 (colour 8), -7 and 9 are all black.
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"Colour(1 0 1)", "Colour(0 1 1)",
                                                    "Colour(0 0 0)", "Colour(1 0 1)"}));
  EXPECT_EQ(canvas.CurrentColour(), (Colour{1, 0, 1}));
}

}  // namespace
}  // namespace laytint
