// The passes tell their canvas the net of every record before they draw it (Canvas::BeginNet),
// so that an output can pick out a net: every drawing call of a record is on the record's
// field 4, an SSS hole's on none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "support/design_file.h"

namespace laytint {
namespace {

using testing::DesignFile;

// Records the net in force at each drawing call: "net:call", runs of one net and call as one.
class NetCanvas final : public Canvas {
 public:
  void RestateColour(const Colour&) override {}
  void SelectColour(const Colour&) override {}
  void DrawLine(double, double, double, double, double) override { Note("line"); }
  void DrawCircle(double, double, double, double) override { Note("circle"); }
  void FillRectangle(double, double, double, double) override { Note("rectangle"); }
  void FillPolygon(std::span<const PagePoint>, const Colour&) override { Note("polygon"); }
  void DrawText(PagePoint, double, std::string_view) override { Note("text"); }
  void BeginGroup(std::string_view) override { net_ = "unset"; }
  void BeginNet(double net) override {
    std::string text = std::to_string(net);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    net_ = text;
  }

  std::vector<std::string> calls;

 private:
  void Note(const char* call) {
    const std::string entry = net_ + ":" + call;
    if (calls.empty() || calls.back() != entry) calls.push_back(entry);
  }
  std::string net_ = "unset";
};

// TOP1's records of each kind, on nets 7, 8, 9, 2.5 (a net number as the record holds it) and 3,
// and an SSS hole; between them records of another layer on nets 5 and 6, which neither pass
// draws, and last a pad of another layer on net 4, whose hole the hole pass draws.
const std::vector<std::string> kDesign = {
    "#DATA",
    "LINE 1 0 0 7 80000000 3000 0 100000 100000 200000 100000",
    "LINE 1 0 0 5 40000000 3000 0 100000 100000 200000 100000",
    "ARC 1 0 0 8 80000000 3000 0 100000 100000 110000 100000 110000 110000",
    "SOP 1 0 0 9 80000000 2000 0 150000 215000 210000 255000",
    "SOP 1 0 0 6 40000000 2000 0 150000 215000 210000 255000",
    "LINE 1 0 0 2.5 80000000 3000 0 300000 100000 400000 100000",
    "TMP 0 c000",
    "PAD 1 1 2 3 180000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 1800 3000 500 "
    "13171 2100 3400 0 0 0 80008000",
    "SSS 1 0 124 222e0 222e0 0 0 0 0 7d00 0 7d0 a410 0",
    "PAD 1 1 2 4 190000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 1800 3000 500 "
    "13171 2100 3400 0 0 0 8000",
    "#RATS",
};

TEST(RecordNet, EveryDrawingCallIsOnItsRecordsNet) {
  const DesignFile file(kDesign);
  PlotOptions options;  // solid display: each record of TOP1 draws
  const NetColourNumbers colours;
  {
    LineReader design(file.Path());
    NetCanvas canvas;
    PlotEnv env{canvas, options, colours};
    PlotLayerPass("TOP1", design, env);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"7:line", "8:line", "9:rectangle", "2.5:line",
                                                      "3:line", "0:circle"}));
  }
  {
    // The holes after the layers: the pads' on their nets, the SSS hole on none.
    LineReader design(file.Path());
    NetCanvas canvas;
    PlotEnv env{canvas, options, colours};
    PlotHoles(design, env);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"3:line", "0:line", "4:line"}));
  }
}

}  // namespace
}  // namespace laytint
