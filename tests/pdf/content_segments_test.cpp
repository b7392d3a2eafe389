// Drawing done ahead of its place in segments comes out byte for byte as drawing it in order:
// a body that draws the same steps either on the save's canvas or on segments of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/pdf_golden.h"
#include "pdf/pdf_document.h"

namespace laytint {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Sets `colour` unless it is current, as the net and layer colour steps do.
void ColourStep(Canvas& canvas, const Colour& colour) { canvas.SelectColour(colour); }

using Step = std::function<void(Canvas&)>;

class ContentSegmentsTest : public ::testing::Test {
 protected:
  // Draws every group of steps on a segment of its own (or all in order on the page), then
  // `after` on the page, and writes the document to `name`.
  void Save(const std::string& name, bool segmented, const std::vector<Step>& groups,
            const Step& after) {
    DiskSaveFiles files(folder_.Folder(), folder_.Path(name));
    PdfDocument document(files, page_, CanvasStyle{1, false, solid_});
    for (const Step& group : groups) {
      group(segmented ? document.Segments()->Add() : document.Page());
    }
    if (segmented) document.Segments()->Place({});
    if (after) after(document.Page());
    document.Finish({});
  }

  // The document saved with segments and in order; both must be the same bytes, and nothing
  // but the two outputs is left in the folder.
  std::string SaveBothWays(const std::vector<Step>& groups, const Step& after) {
    Save("in-order.PDF", false, groups, after);
    Save("segmented.PDF", true, groups, after);
    const std::string expected = ReadBytes(folder_.Path("in-order.PDF"));
    EXPECT_EQ(ReadBytes(folder_.Path("segmented.PDF")), expected);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"in-order.PDF", "segmented.PDF"}));
    return expected;
  }

  ScratchDir folder_;
  PageSetup page_ = SetUpPage(DesignExtents{}, 1);
  bool solid_ = true;
};

TEST_F(ContentSegmentsTest, StateCrossesFromSegmentToSegment) {
  const Colour red{1, 0, 0};
  const Colour blue{0, 0, 1};
  const std::vector<Step> groups = {
      // Ends red with a width of 1000 units asked for.
      [&](Canvas& c) {
        ColourStep(c, red);
        c.DrawLine(1000, 0, 0, 100000, 0);
      },
      // Fills in the colour left before, then the same colour and width again: neither is
      // written a second time.
      [&](Canvas& c) {
        c.FillRectangle(50000, 50000, 1000, 2000);
        ColourStep(c, red);
        c.DrawLine(1000, 0, 0, 0, 100000);
      },
      // Another colour and width.
      [&](Canvas& c) {
        ColourStep(c, blue);
        c.DrawLine(3000, 0, 0, 100000, 100000);
      },
      // A polygon filled first: the stroke colour written again after it is the one left before.
      [&](Canvas& c) {
        const PagePoint corners[] = {{10, 10}, {20.004, 10}, {15, 19.995}};
        c.FillPolygon(corners, Colour{0.5, 0.25, 1});
      },
      // Draws nothing: the state passes through.
      [&](Canvas&) {},
      // Reads the colour two segments back; a set colour, then the width of the segment before.
      [&](Canvas& c) {
        c.FillRectangle(60000, 60000, 1000, 1000);
        c.RestateColour(kBlackColour);
        c.DrawCircle(3000, 70000, 70000, 5000);
        ColourStep(c, blue);
      },
      // A colour written always, even when current.
      [&](Canvas& c) {
        c.RestateColour(blue);
        c.DrawLine(500, 0, 0, 1, 1);
      },
  };
  // After the segments: the save's canvas goes on from the last one's state.
  const Step after = [&](Canvas& c) {
    c.FillRectangle(10000, 10000, 100, 100);
    c.DrawLine(500, 0, 0, 2, 2);
    ColourStep(c, blue);
  };
  const std::string solid = SaveBothWays(groups, after);
  // The fill of the second segment is red; the repeated width is not written.
  EXPECT_NE(solid.find("q\r\n1 0 0 rg\r\n"), std::string::npos);
  EXPECT_NE(solid.find("q\r\n0 0 1 rg\r\n"), std::string::npos);
  EXPECT_EQ(solid.find("1 0 0 RG\r\n1 0 0 RG"), std::string::npos);
  EXPECT_NE(
      solid.find("q\r\n0.50 0.25 1.00 rg\r\n10 10 m\r\n20 10 l\r\n15 20 l\r\nf\r\nQ\r\n0 0 1 RG"),
      std::string::npos);

  std::filesystem::remove(folder_.Path("in-order.PDF"));
  std::filesystem::remove(folder_.Path("segmented.PDF"));
  solid_ = false;  // no widths written at all
  SaveBothWays(groups, after);
}

TEST_F(ContentSegmentsTest, FirstSegmentStartsFromThePrologue) {
  // The prologue leaves black and no width: a first black step and the first width are
  // decided against it.
  const std::string doc = SaveBothWays({[](Canvas& c) {
                                          ColourStep(c, kBlackColour);
                                          c.DrawLine(0, 0, 0, 1, 1);
                                        },
                                        [](Canvas& c) { c.DrawLine(0, 0, 0, 2, 2); }},
                                       {});
  EXPECT_NE(doc.find("0 0 0 RG\r\n0.20 w\r\n0.142 w\r\n"), std::string::npos) << doc;
  testing::ExpectReadersAccept(folder_.Path("segmented.PDF"));
}

}  // namespace
}  // namespace laytint
