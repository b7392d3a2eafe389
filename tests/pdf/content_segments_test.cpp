// Drawing done ahead of its place in segments comes out byte for byte as drawing it in order:
// a body that draws the same steps either on the save's canvas or on segments of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/design_path.h"
#include "pdf/pdf_test_support.h"
#include "pdf/save_pdf.h"

namespace laytint {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Writes `colour` unless it is current, as the net and layer colour steps do.
void ColourStep(Canvas& canvas, std::string_view colour) {
  if (canvas.CurrentColour() != colour) canvas.WriteColour(colour);
}

using Step = std::function<void(Canvas&)>;

// Every group of steps on a segment of its own when the save offers segments.
SaveBody GroupsBody(std::vector<Step> groups, Step after) {
  return [groups = std::move(groups), after = std::move(after)](SaveBodyContext& ctx) {
    for (const Step& group : groups) group(ctx.segments != nullptr ? ctx.segments->Add() : ctx.canvas);
    if (ctx.segments != nullptr) ctx.segments->Place();
    if (after) after(ctx.canvas);
  };
}

class ContentSegmentsTest : public ::testing::Test {
 protected:
  ContentSegmentsTest() {
    WriteBytes(folder_.Path("board.ORV"), "#DATA\r\n#RATS\r\n");
    design_.path = SplitDesignPath(folder_.Path("board.ORV"));
  }

  // The document saved with segments and in order; both must be the same bytes, and nothing
  // but the design and the two outputs is left in the folder.
  std::string SaveBothWays(const SaveBody& body) {
    WindowTicks ticks;
    ticks.layers = {"TOP1"};
    ticks.OPT1 = solid_;
    SaveJob inOrder{design_, ticks, PlotSettings{}, folder_.Path("in-order.PDF"), {}};
    inOrder.drawInOrder = true;
    SavePdf(inOrder, body);
    SaveJob segmented{design_, ticks, PlotSettings{}, folder_.Path("segmented.PDF"), {}};
    SavePdf(segmented, body);
    const std::string expected = ReadBytes(folder_.Path("in-order.PDF"));
    EXPECT_EQ(ReadBytes(folder_.Path("segmented.PDF")), expected);
    EXPECT_EQ(folder_.Names(),
              (std::vector<std::string>{"board.ORV", "in-order.PDF", "segmented.PDF"}));
    return expected;
  }

  TempFolder folder_;
  DesignInUse design_;
  bool solid_ = true;
};

TEST_F(ContentSegmentsTest, StateCrossesFromSegmentToSegment) {
  const std::string red = "1 0 0 RG";
  const std::string blue = "0 0 1 RG";
  const std::vector<Step> groups = {
      // Ends red with a width of 1000 units asked for.
      [&](Canvas& c) {
        ColourStep(c, red);
        c.DrawLine(1000, 0, 0, 100000, 0, kKeepColour);
      },
      // Fills in the colour left before, then the same colour and width again: neither is
      // written a second time.
      [&](Canvas& c) {
        c.FillRectangle(50000, 50000, 1000, 2000, kKeepColour);
        ColourStep(c, red);
        c.DrawLine(1000, 0, 0, 0, 100000, kKeepColour);
      },
      // Another colour and width.
      [&](Canvas& c) {
        ColourStep(c, blue);
        c.DrawLine(3000, 0, 0, 100000, 100000, kKeepColour);
      },
      // Draws nothing: the state passes through.
      [&](Canvas&) {},
      // Reads the colour two segments back; a set colour, then the width of the segment before.
      [&](Canvas& c) {
        c.FillRectangle(60000, 60000, 1000, 1000, kKeepColour);
        c.DrawCircle(3000, 70000, 70000, 5000, 0);
        ColourStep(c, blue);
      },
      // A colour written always, even when current.
      [&](Canvas& c) {
        c.WriteColour(blue);
        c.DrawLine(500, 0, 0, 1, 1, kKeepColour);
      },
  };
  // After the segments: the save's canvas goes on from the last one's state.
  const Step after = [&](Canvas& c) {
    c.FillRectangle(10000, 10000, 100, 100, kKeepColour);
    c.DrawLine(500, 0, 0, 2, 2, kKeepColour);
    ColourStep(c, blue);
  };
  const std::string solid = SaveBothWays(GroupsBody(groups, after));
  // The fill of the second segment is red; the repeated width is not written.
  EXPECT_NE(solid.find("q\r\n1 0 0 rg\r\n"), std::string::npos);
  EXPECT_NE(solid.find("q\r\n0 0 1 rg\r\n"), std::string::npos);
  EXPECT_EQ(solid.find("1 0 0 RG\r\n1 0 0 RG"), std::string::npos);

  std::filesystem::remove(folder_.Path("in-order.PDF"));
  std::filesystem::remove(folder_.Path("segmented.PDF"));
  solid_ = false;  // no widths written at all
  SaveBothWays(GroupsBody(groups, after));
}

TEST_F(ContentSegmentsTest, FirstSegmentStartsFromThePrologue) {
  // The prologue leaves black and no width: a first black step and the first width are
  // decided against it.
  const std::string doc = SaveBothWays(GroupsBody(
      {[](Canvas& c) {
         ColourStep(c, "0 0 0 RG");
         c.DrawLine(0, 0, 0, 1, 1, kKeepColour);
       },
       [](Canvas& c) { c.DrawLine(0, 0, 0, 2, 2, kKeepColour); }},
      {}));
  EXPECT_NE(doc.find("0 0 0 RG\r\n0.20 w\r\n0.142 w\r\n"), std::string::npos) << doc;
  testing::ExpectReadersAccept(folder_.Path("segmented.PDF"));
}

}  // namespace
}  // namespace laytint
