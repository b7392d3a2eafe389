/*
 * Checks ScanDesign, which reads a design file once and returns two things: the extents of the
 * LINE and ARC records inside its #DATA section, and the set of layer numbers those records mark.
 * Each table row gives a design, the extents it must give and the marked numbers in ascending
 * order. The cases cover where the data section starts and stops, kinds matched by prefix, short
 * records that are skipped, and coordinate text that parses oddly. They also cover designs where
 * no record counts, so the fixed empty-design extents come back. Two further tests check how often
 * progress is reported and the error for a file that does not exist.
 */
#include "design/scan_design.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "util/errors.h"

namespace laytint {
namespace {

// These are the extents ScanDesign returns when no record is taken: rats before data, no data
// section, only pads and holes, or only short records.
constexpr DesignExtents kEmptyDesign{
    .minX = 100000, .maxX = 2000000, .minY = 100000, .maxY = 1500000};

// Each line gets a CR LF, the last one included, so the text always ends with a terminator.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// Turns presence into the list of set numbers in ascending order, so a mismatch prints as numbers
// rather than as a flag array.
std::vector<int> Marked(const LayerPresence& presence) {
  std::vector<int> numbers;
  // Every flag the presence holds is visited, whatever its size.
  for (int n = 0; n < static_cast<int>(presence.flags.size()); ++n) {
    if (presence.IsSet(n)) numbers.push_back(n);
  }
  return numbers;
}

// One row holds the design's text, the extents it must give and the layer numbers it must mark.
struct ScanCase {
  const char* name;
  std::string design;
  DesignExtents extents;
  std::vector<int> marked;
};

// Lets gtest print a row by its name instead of its bytes.
void PrintTo(const ScanCase& row, std::ostream* out) { *out << row.name; }

class ScanDesignTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanDesignTest, FindsExtentsAndPresence) {
  testing::ScratchDir dir;
  const ScanResult result = ScanDesign(dir.Write("board.ORV", GetParam().design));
  // Extents are compared field by field as doubles with ==, so -0 and 0 count as equal in these
  // cases.
  EXPECT_EQ(result.extents.minX, GetParam().extents.minX);
  EXPECT_EQ(result.extents.maxX, GetParam().extents.maxX);
  EXPECT_EQ(result.extents.minY, GetParam().extents.minY);
  EXPECT_EQ(result.extents.maxY, GetParam().extents.maxY);
  // Both sides are ascending lists, so the order of marking plays no part.
  EXPECT_EQ(Marked(result.presence), GetParam().marked);
}

// Fields: kind, type, style, style, net, mask, width, -, x1, y1, x2, y2 (an arc adds its end).
INSTANTIATE_TEST_SUITE_P(
    Cases, ScanDesignTest,
    ::testing::Values(
        ScanCase{"OneLineBoundsItsEnds",
                 Lines({"#DATA", "LINE 1 0 0 0 8000 200 0 1000 2000 3000 500"}),
                 {.minX = 1000, .maxX = 3000, .minY = 500, .maxY = 2000},
                 {17}},
        ScanCase{"ArcCountsStartAndCentreNotEnd",
                 Lines({"#DATA", "ARC 16 0 0 0 200 100 0 5000 6000 4000 6000 99999 -99999"}),
                 {.minX = 4000, .maxX = 5000, .minY = 6000, .maxY = 6000},
                 {55}},
        ScanCase{"GroupsByPrefix",
                 Lines({"#DATA", "LINE 33 0 0 0 1 0 0 1 1 2 2", "ARC 3 0 0 0 2 0 0 1 1 2 2 0 0",
                        "LINE 18 0 0 0 1 0 0 1 1 2 2", "LINE 48 0 0 0 80000000 0 0 1 1 2 2"}),
                 {.minX = 1, .maxX = 2, .minY = 1, .maxY = 2},
                 {31, 32, 33, 64}},
        // Two spaces shift the fields by one and make the record group 16: field 5 is 2000
        // (REGISTB), not the 8000 of BOT1 after it.
        ScanCase{"DoubleSpaceIsNoGroupOneRecord",
                 Lines({"#DATA", "LINE  1 0 0 2000 8000 0 10 20 30 40"}),
                 {.minX = 10, .maxX = 30, .minY = 20, .maxY = 40},
                 {51}},
        ScanCase{"LooserPrefixTakesAnyLineStartingWithLine",
                 Lines({"#DATA", "LINEX 1 0 0 0 10 0 0 7 8 9 10"}),
                 {.minX = 7, .maxX = 9, .minY = 8, .maxY = 10},
                 {60}},
        ScanCase{"LeadingZeroMaskMarksOnlyTheUnknownNumber",
                 Lines({"#DATA", "LINE 1 0 0 0 080000000 200 0 10 10 20 20"}),
                 {.minX = 10, .maxX = 20, .minY = 10, .maxY = 20},
                 {65}},
        ScanCase{"WhollyNegativeKeepsMaxAtZero",
                 Lines({"#DATA", "LINE 1 0 0 0 1 0 0 -5000 -6000 -3000 -4000"}),
                 {.minX = -5000, .maxX = 0, .minY = -6000, .maxY = 0},
                 {32}},
        ScanCase{"BeyondOneMetreKeepsMinAtOneMetre",
                 Lines({"#DATA", "LINE 1 0 0 0 1 0 0 20000000 20000001 30000000 30000001"}),
                 {.minX = 10000000, .maxX = 30000000, .minY = 10000000, .maxY = 30000001},
                 {32}},
        ScanCase{"NonNumericCoordinatePullsMinimumToZero",
                 Lines({"#DATA", "LINE 1 0 0 0 1 0 0 x500 600 700 800"}),
                 {.minX = 0, .maxX = 700, .minY = 600, .maxY = 800},
                 {32}},
        ScanCase{"CoordinatesReadAsDecimalNumbers",
                 Lines({"#DATA", "LINE 1 0 0 0 1 0 0 +20 1e3 0012.5 -0",
                        "LINE 1 0 0 0 1 0 0 "
                        "12345678901234567 -1.5e2 30 40"}),
                 {.minX = 12.5, .maxX = 12345678901234567.0, .minY = -150, .maxY = 1000},
                 {32}},
        ScanCase{"RecordsOutsideTheDataSectionDoNotCount",
                 Lines({"LINE 1 0 0 0 1 0 0 1 1 1 1", "#DATA", "LINE 1 0 0 0 2 0 0 50 60 70 80",
                        "#RATS", "LINE 16 0 0 0 1 0 0 9 9 99999 99999"}),
                 {.minX = 50, .maxX = 70, .minY = 60, .maxY = 80},
                 {31}},
        ScanCase{"RatsBeforeDataLeavesTheEmptyDesign",
                 Lines({"#RATS", "#DATA", "LINE 1 0 0 0 1 0 0 1 1 2 2"}),
                 kEmptyDesign,
                 {}},
        ScanCase{"NoDataSectionLeavesTheEmptyDesign",
                 Lines({"LINE 1 0 0 0 1 0 0 1 1 2 2"}),
                 kEmptyDesign,
                 {}},
        ScanCase{"PadsAndHolesOnlyLeaveTheEmptyDesign",
                 Lines({"#DATA", "TMP 0 ffff8000",
                        "VIA 0 0 0 1 500 500 0 1 1 1 1 0 1 1 1 1 0 1 1 1 257 1 1 0 0 0 ffffffff",
                        "SSS 0 0 124 1F4 1F4 0 0 0 0 64 0 0 0 0", "SOP 1 0 0 0 8000 0 0 1 1 2 2"}),
                 kEmptyDesign,
                 {}},
        // An 11-field record lacks field 11: skipped, so it takes nothing and marks nothing.
        ScanCase{"ShortRecordIsSkipped",
                 Lines({"#DATA", "LINE 1 0 0 0 8000 200 0 1000 2000 3000",
                        "ARC 1 0 0 0 8000 200 0 1000 2000 3000"}),
                 kEmptyDesign,
                 {}},
        ScanCase{"LoneLfAndUnterminatedLastLine",
                 "#DATA\nLINE 1 0 0 0 4 0 0 1 2 3 4\nARC 1 0 0 0 8 0 0 5 6 7 8 0 0",
                 {.minX = 1, .maxX = 7, .minY = 2, .maxY = 8},
                 {29, 30}}),
    [](const ::testing::TestParamInfo<ScanCase>& param) { return std::string(param.param.name); });

// The design is 3003 lines of "REM\r\n", five bytes each, with no #DATA, so nothing is taken and
// only progress matters.
TEST(ScanDesignProgressTest, ReportsOnceEveryThousandAndOneLines) {
  std::string design;
  for (int i = 0; i < 3003; ++i) design += "REM\r\n";
  testing::ScratchDir dir;
  const std::string path = dir.Write("long.ORV", design);
  std::vector<std::uint64_t> reports;
  // The first argument is the bytes read so far and the second the file size. A report after every
  // 1001 lines gives 5005, 10010 and 15015, and the last of these is the whole file.
  ScanDesign(path, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(total, design.size());
    reports.push_back(done);
  });
  EXPECT_EQ(reports, (std::vector<std::uint64_t>{1001 * 5, 2002 * 5, 3003 * 5}));
}

TEST(ScanDesignErrorTest, MissingFileThrowsNamingThePath) {
  testing::ScratchDir dir;
  const std::string path = dir.Path() + "/none.ORV";
  // The inner catch checks that the message names the path, then rethrows so EXPECT_THROW still
  // sees the error's type.
  EXPECT_THROW(
      {
        try {
          ScanDesign(path);
        } catch (const LaytintError& error) {
          EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
          throw;
        }
      },
      LaytintError);
}

}  // namespace
}  // namespace laytint
