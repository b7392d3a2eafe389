/*
 * Loading a design splits its path into folder and base name, scans the data section for extents
 * and layer presence, and reads net colour numbers from "#NETCFG". When the file has no net
 * section, the numbers passed in are kept.
 */
#include "app/load_design.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scratch_dir.h"
#include "util/errors.h"

namespace laytint {
namespace {

// Two data records, then a rats line with huge coordinates. Those coordinates must not widen the
// extents, since the scan ends at "#RATS".
constexpr const char* kWithNets =
    "ORVAL header\r\n"
    "#DATA\r\n"
    "LINE 1 0 0 1 80000000 200 0 1000 2000 3000 500\r\n"
    "ARC 16 0 0 2 200 100 0 4000 4000 3500 4000 4500 4000\r\n"
    "#RATS\r\n"
    "LINE 16 0 0 0 1 0 0 0 0 90000000 90000000\r\n"
    "#NETCFG\r\n"
    "NET  :  <VCC>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n<3> <1> <0>\r\n"
    "NET  :  <GND>\r\n1\r\n2\r\n3\r\n4\r\n5\r\n<23> <1> <0>\r\n"
    "#END\r\n";

// No "#RATS" and no "#NETCFG", with negative coordinates, so the extents must cope with values
// below zero.
constexpr const char* kWithoutNets =
    "#DATA\r\n"
    "LINE 1 0 0 1 8000 200 0 -10 -20 30 40\r\n";

TEST(LoadDesignTest, SplitsThePathScansAndReadsTheNets) {
  testing::ScratchDir dir;
  const std::string path = dir.Write("board.rev2.ORV", kWithNets);
  // The {-1, 7} passed in must be replaced, because this file brings nets of its own.
  const DesignInUse design = LoadDesign(path, {-1, 7});
  EXPECT_EQ(design.path.designPath, path);
  EXPECT_EQ(design.path.designFolder, dir.Path() + "/");
  // The base name is cut at the first dot, so "board.rev2.ORV" gives "board", not "board.rev2".
  EXPECT_EQ(design.path.designBaseName, "board");
  // The LINE's coordinates give minX 1000 and minY 500; the rats line's 90000000 stays out of the
  // maximums.
  EXPECT_EQ(design.extents.minX, 1000);
  EXPECT_EQ(design.extents.maxX, 4000);
  EXPECT_EQ(design.extents.minY, 500);
  EXPECT_EQ(design.extents.maxY, 4000);
  EXPECT_TRUE(design.presence.IsSet(1));
  EXPECT_TRUE(design.presence.IsSet(55));
  EXPECT_FALSE(design.presence.IsSet(64));  // after "#RATS"
  // The entry -1 comes first; 3 and 23 are the first bracketed numbers of the VCC and GND entries.
  EXPECT_EQ(design.netColours, (NetColourNumbers{-1, 3, 23}));
}

TEST(LoadDesignTest, ReopenReplacesTheScanButKeepsNetsWhenTheFileHasNone) {
  testing::ScratchDir dir;
  const DesignInUse first = LoadDesign(dir.Write("a.ORV", kWithNets));
  // The earlier load's colours are handed in, and they survive because this file has no "#NETCFG".
  const DesignInUse second = LoadDesign(dir.Write("b.ORV", kWithoutNets), first.netColours);
  EXPECT_EQ(second.path.designBaseName, "b");
  EXPECT_EQ(second.extents.minX, -10);
  EXPECT_EQ(second.extents.maxX, 30);
  EXPECT_EQ(second.extents.minY, -20);
  EXPECT_EQ(second.extents.maxY, 40);
  EXPECT_TRUE(second.presence.IsSet(17));
  EXPECT_FALSE(second.presence.IsSet(1));
  EXPECT_FALSE(second.presence.IsSet(55));
  EXPECT_EQ(second.netColours, (NetColourNumbers{-1, 3, 23}));
}

TEST(LoadDesignTest, UnreadableDesignThrowsNamingThePath) {
  testing::ScratchDir dir;
  const std::string path = dir.Path() + "/gone.ORV";
  try {
    LoadDesign(path);
    FAIL() << "no error for " << path;
  } catch (const LaytintError& error) {
    // The message carries no program prefix; only the path and the system's error text.
    EXPECT_EQ(std::string(error.what()), "cannot open '" + path + "': No such file or directory");
  }
}

}  // namespace
}  // namespace laytint
