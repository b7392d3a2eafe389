// What a page's drawing inks, as the key's placement sees it: a grid of bounded size for any
// page, strokes marked along their way, every drawing call passed on unchanged; and the places
// the key is tried in. (End to end, with rendered pixels:
// tests/app/cli/key_placement_output_test.cpp.)
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "plot/ink_grid.h"
#include "plot/key_placement.h"
#include "plot/legend.h"
#include "util/number_text.h"

namespace laytint {
namespace {

struct GridCase {
  const char* name;
  double widthPt;
  double heightPt;
};

void PrintTo(const GridCase& row, std::ostream* out) { *out << row.name; }

class InkGridSize : public ::testing::TestWithParam<GridCase> {};

// At most 256 cells a side whatever the page, so at most 8 KiB a grid, and still the whole page:
// ink in its far corner is found there and nowhere else.
TEST_P(InkGridSize, BoundedAndCoveringThePage) {
  const GridCase& c = GetParam();
  InkGrid grid(c.widthPt, c.heightPt);
  EXPECT_LE(grid.Columns(), kMaxInkCellsASide);
  EXPECT_LE(grid.Rows(), kMaxInkCellsASide);
  EXPECT_GE(grid.CellPt(), kMinInkCellPt);
  EXPECT_GE(grid.Columns() * grid.CellPt(), c.widthPt);
  EXPECT_GE(grid.Rows() * grid.CellPt(), c.heightPt);
  const PageBox farCorner{c.widthPt - 1, c.heightPt - 1, c.widthPt - 0.5, c.heightPt - 0.5};
  EXPECT_FALSE(grid.Inked(farCorner));
  grid.Mark(farCorner);
  EXPECT_TRUE(grid.Inked(farCorner));
  EXPECT_FALSE(grid.Inked({0, 0, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Pages, InkGridSize,
                         ::testing::Values(GridCase{"A4", 842, 595}, GridCase{"A0", 3370, 2383},
                                           GridCase{"Largest", 14400, 14400},
                                           GridCase{"LargestStrip", 14400, 300},
                                           GridCase{"Tiny", 3, 2}),
                         ::testing::PrintToStringParamName());

// A slanting stroke across the page marks the cells along its way, not its whole box: the other
// two corners of the page stay blank.
TEST(InkGrid, SlantingStrokeMarksItsWayOnly) {
  InkGrid grid(842, 595);
  grid.MarkStroke({0, 0}, {842, 595}, 2);
  EXPECT_TRUE(grid.Inked({421, 297, 422, 298}));
  EXPECT_FALSE(grid.Inked({0, 500, 100, 595}));
  EXPECT_FALSE(grid.Inked({742, 0, 842, 95}));
}

// A box marks exactly the cells it reaches, whichever words of a row they fall in: boxes
// beginning and ending at each side of a 64-cell word's edge (cells of 2 pt on the grid of a
// 600 pt page), checked cell by cell against the cells the box reaches.
TEST(InkGrid, BoxMarksExactlyTheCellsItReaches) {
  const double edges[] = {0, 1, 126.5, 127.9, 128, 130, 255, 256.1, 383, 384, 511, 599.5};
  for (const double left : edges) {
    for (const double right : edges) {
      if (right < left) continue;
      InkGrid grid(600, 20);
      const PageBox box{left, 4, right, 9};
      grid.Mark(box);
      const InkGrid::CellRange cells = grid.Cells(box);
      for (int row = 0; row < grid.Rows(); ++row) {
        for (int column = 0; column < grid.Columns(); ++column) {
          const bool reached = column >= cells.firstColumn && column <= cells.lastColumn &&
                               row >= cells.firstRow && row <= cells.lastRow;
          ASSERT_EQ(grid.CellInked(column, row), reached)
              << "box " << left << ".." << right << ", cell " << column << "," << row;
        }
      }
    }
  }
}

// A stroke wider than the page marks every cell at once; what is marked after it is still
// found (the grid stays whole).
TEST(InkGrid, StrokeWiderThanThePageMarksEverything) {
  InkGrid grid(842, 595);
  grid.MarkStroke({-1e20, 300}, {1e20, 300}, 1e6);
  for (int row = 0; row < grid.Rows(); row += 37) {
    for (int column = 0; column < grid.Columns(); column += 41) {
      EXPECT_TRUE(grid.CellInked(column, row)) << column << "," << row;
    }
  }
  grid.Mark({10, 10, 11, 11});
  EXPECT_TRUE(grid.Inked({10, 10, 11, 11}));
}

// Records every call of the drawing seam, groups and nets too.
class EveryCallCanvas final : public Canvas {
 public:
  void RestateColour(const Colour& c) override { Note("Restate", {c.red, c.green, c.blue}); }
  void SelectColour(const Colour& c) override { Note("Select", {c.red, c.green, c.blue}); }
  void DrawLine(double w, double x1, double y1, double x2, double y2) override {
    Note("Line", {w, x1, y1, x2, y2});
  }
  void DrawCircle(double w, double cx, double cy, double r) override {
    Note("Circle", {w, cx, cy, r});
  }
  void FillRectangle(double cx, double cy, double w, double h) override {
    Note("Rectangle", {cx, cy, w, h});
  }
  void FillPolygon(std::span<const PagePoint> corners, const Colour& fill) override {
    std::vector<double> numbers{fill.red, fill.green, fill.blue};
    for (const PagePoint& p : corners) numbers.insert(numbers.end(), {p.x, p.y});
    Note("Polygon", numbers);
  }
  void DrawText(PagePoint at, double size, std::string_view text) override {
    Note("Text " + std::string(text), {at.x, at.y, size});
  }
  void DrawDesignText(PagePoint at, double size, std::string_view cp932) override {
    Note("DesignText " + std::string(cp932), {at.x, at.y, size});
  }
  void BeginGroup(std::string_view group) override { Note("Group " + std::string(group), {}); }
  void BeginNet(double net) override { Note("Net", {net}); }

  std::vector<std::string> calls;

 private:
  void Note(const std::string& what, const std::vector<double>& numbers) {
    std::string call = what;
    for (const double n : numbers) {
      call += ' ';  // appended, not " " + ...: GCC 12 warns falsely about that
      call += FormatNumber(n);
    }
    calls.push_back(call);
  }
};

void DrawEveryKind(Canvas& canvas) {
  canvas.BeginGroup("TOP1");
  canvas.BeginNet(3);
  canvas.SelectColour({1, 0, 0});
  canvas.DrawLine(2000, 100000, 100000, 300000, 100000);
  canvas.RestateColour({0, 0, 1});
  canvas.DrawCircle(0, 500000, 500000, 20000);
  canvas.FillRectangle(700000, 300000, 400, 200);
  const std::array<PagePoint, 3> corners{{{10, 10}, {20, 10}, {15, 20}}};
  canvas.FillPolygon(corners, {0, 1, 0});
  canvas.DrawText({80, 10}, 12, "TOP1");
  canvas.DrawDesignText({80, 30}, 8, "\x95\x5C");
}

// The drawing through the canvas that notes its ink is call for call the drawing without it.
TEST(InkCanvas, PassesEveryCallOnUnchanged) {
  EveryCallCanvas direct;
  DrawEveryKind(direct);
  EveryCallCanvas passedOn;
  const PageSetup page;
  InkGrid grid(page.widthPt, page.heightPt);
  InkCanvas ink(page, CanvasStyle{}, &passedOn, &grid);
  DrawEveryKind(ink);
  EXPECT_EQ(passedOn.calls, direct.calls);
  // The line from 10 to 30 mm along y 10 mm, where the page maps it, is ink; the page's middle
  // top is not.
  const PagePoint lineMiddle = MapPoint(200000, 100000, page, 1, false);
  const PageBox atLine{lineMiddle.x, lineMiddle.y, lineMiddle.x, lineMiddle.y};
  EXPECT_TRUE(grid.Inked(atLine));
  EXPECT_FALSE(grid.Inked({400, 560, 440, 590}));
  // Drawn nowhere, the same calls are measured: their box holds the line and the texts.
  InkCanvas measured(page, CanvasStyle{}, nullptr, nullptr);
  DrawEveryKind(measured);
  ASSERT_TRUE(measured.Bounds().has_value());
  EXPECT_TRUE(atLine.Inside(*measured.Bounds()));
  EXPECT_TRUE(TextInkBox({80, 10}, 12, "TOP1").Inside(*measured.Bounds()));
}

// A one-row key in an A4 page whose drawing inks `inked` (page boxes), with a scale bar's box
// where given.
struct PlaceCase {
  const char* name;
  std::vector<PageBox> inked;
  std::vector<PageBox> marks;
  PageBox board;
  KeyPlace place;
};

void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

std::string PlaceName(KeyPlace place) {
  constexpr const char* kNames[] = {"LowerLeft",  "LowerRight", "UpperLeft",
                                    "UpperRight", "Margin",     "OwnPage"};
  return kNames[static_cast<int>(place)];
}

class KeyPlaceOrder : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(KeyPlaceOrder, FirstPlaceWithRoom) {
  const PlaceCase& c = GetParam();
  KeyRoom room{842, 595, nullptr, c.marks, c.board};
  InkGrid grid(842, 595);
  for (const PageBox& box : c.inked) grid.Mark(box);
  room.ink = &grid;
  const std::vector<KeyRow> rows{{{0, 1, 0}, "TOP1", false}};
  const KeyPlacement placement = PlaceKey(*KeyBox(rows), kKeyAt, room);
  EXPECT_EQ(PlaceName(placement.place), PlaceName(c.place));
  if (placement.place == KeyPlace::OwnPage) return;
  // Where it went, it covers nothing, and keeps its distance.
  const PageBox placed = *KeyBox(rows, placement.at);
  EXPECT_FALSE(grid.Inked(placed.Grown(kKeyClearancePt)));
  for (const PageBox& mark : c.marks) EXPECT_FALSE(mark.Overlaps(placed));
  if (placement.place == KeyPlace::LowerLeft) {
    EXPECT_EQ(placement.at.x, kKeyAt.x);
    EXPECT_EQ(placement.at.y, kKeyAt.y);
  }
  if (placement.place == KeyPlace::Margin) {
    EXPECT_FALSE(placed.Overlaps(c.board));
  }
}

const PageBox kLowerLeft{60, 20, 200, 60};
const PageBox kLowerRight{650, 20, 842, 60};
const PageBox kUpperLeft{60, 530, 200, 595};
const PageBox kUpperRight{650, 530, 842, 595};
const PageBox kNoBoard{421, 297, 421, 297};

INSTANTIATE_TEST_SUITE_P(
    Corners, KeyPlaceOrder,
    ::testing::Values(
        PlaceCase{"NothingDrawn", {}, {}, kNoBoard, KeyPlace::LowerLeft},
        PlaceCase{"LowerLeftInked", {kLowerLeft}, {}, kNoBoard, KeyPlace::LowerRight},
        // A scale bar as tall as the key's lowest row keeps it out of the lower right.
        PlaceCase{
            "ScaleBarInTheWay", {kLowerLeft}, {{700, 10, 812, 35}}, kNoBoard, KeyPlace::UpperLeft},
        PlaceCase{"UpperRightLeft",
                  {kLowerLeft, kLowerRight, kUpperLeft},
                  {},
                  kNoBoard,
                  KeyPlace::UpperRight},
        PlaceCase{"MarginBelowTheBoard",
                  {kLowerLeft, kLowerRight, kUpperLeft, kUpperRight},
                  {},
                  {100, 100, 742, 495},
                  KeyPlace::Margin},
        // Room only on the board itself, which is no margin.
        PlaceCase{"RoomOnlyOnTheBoard",
                  {kLowerLeft, kLowerRight, kUpperLeft, kUpperRight},
                  {},
                  {15, 15, 827, 580},
                  KeyPlace::OwnPage}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace laytint
