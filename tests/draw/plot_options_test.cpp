/*
 * Checks every default of a freshly built PlotOptions: the layer list, display, colouring, hole
 * marks, the flags, the single-line width, the scale and the name suffix.
 */
#include "draw/plot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace laytint
