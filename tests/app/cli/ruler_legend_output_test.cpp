// The scale bar and the key of colours end to end through laytint-plot, measured in its PDF
// and SVG files and in pdftoppm's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "draw/page_setup.h"
#include "support/ink_compare.h"
#include "support/pdf_golden.h"
#include "util/cp932.h"
#include "util/messages.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Plot;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteBytes;

// The sample board's outline edges: LINE records from x 130000 to 1070000, 94 mm.
constexpr double kOutlineEdgeMm = 94;
// The page's own points per mm and the printer's, which a bar must not be measured in.
constexpr double kDrawingPointsPerMm = 2.84;
constexpr double kTruePointsPerMm = 72 / 25.4;

double Number(std::string_view text) {
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<double> Numbers(const std::string& text) {
  static const std::regex kNumber("-?[0-9]+(\\.[0-9]+)?");
  std::vector<double> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kNumber);
       it != std::sregex_iterator(); ++it) {
    numbers.push_back(Number(it->str()));
  }
  return numbers;
}

// What the outputs drew, read back from the file: filled polygons (fill as "r g b" in
// hundredths), stroked straight lines, stroke colours set, and texts.
struct Drawn {
  struct Polygon {
    std::vector<int> fill;
    std::vector<PagePoint> corners;
  };
  std::vector<Polygon> polygons;
  std::vector<std::pair<PagePoint, PagePoint>> lines;
  std::set<std::vector<int>> strokeColours;
  std::vector<std::string> texts;  // as the file holds them (PDF: escaped CP932)
};

std::vector<int> Hundredths(const std::vector<double>& components) {
  std::vector<int> colour;
  for (const double c : components) colour.push_back(static_cast<int>(std::lround(c * 100)));
  return colour;
}

// The content stream: "q", "r g b rg", "x y m", "x y l"..., "f", "Q" for a polygon; "x y m",
// "x y l", "S" for a line; "r g b RG"; "(text) Tj".
Drawn ReadPdf(const std::string& pdf) {
  const std::size_t begin = pdf.find("\r\nstream\r\n") + 10;
  const Lines lines = testing::SplitCrLf(pdf.substr(begin, pdf.find("endstream", begin) - begin));
  Drawn drawn;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "q" && i + 1 < lines.size() && lines[i + 1].ends_with(" rg")) {
      Drawn::Polygon polygon{Hundredths(Numbers(lines[i + 1])), {}};
      for (i += 2; i < lines.size() && lines[i] != "f"; ++i) {
        const std::vector<double> xy = Numbers(lines[i]);
        polygon.corners.push_back({xy[0], xy[1]});
      }
      drawn.polygons.push_back(std::move(polygon));
    } else if (line.ends_with(" m") && i + 2 < lines.size() && lines[i + 1].ends_with(" l") &&
               lines[i + 2] == "S") {
      const std::vector<double> from = Numbers(line);
      const std::vector<double> to = Numbers(lines[i + 1]);
      drawn.lines.push_back({{from[0], from[1]}, {to[0], to[1]}});
    } else if (line.ends_with(" RG")) {
      drawn.strokeColours.insert(Hundredths(Numbers(line)));
    } else if (line.ends_with(") Tj     % show")) {
      drawn.texts.push_back(line.substr(1, line.size() - 16));
    }
  }
  return drawn;
}

// The SVG elements the canvas writes: <polygon points="x,y ...">, <path d="M x y L x y">, <text>.
Drawn ReadSvg(const std::string& svg) {
  static const std::regex kPolygon("<polygon points=\"([^\"]*)\" fill=\"rgb\\(([^)]*)\\)\"");
  static const std::regex kLine("<path d=\"M ([-0-9.]+) ([-0-9.]+) L ([-0-9.]+) ([-0-9.]+)\"");
  static const std::regex kText("<text [^>]*>([^<]*)</text>");
  Drawn drawn;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kPolygon);
       it != std::sregex_iterator(); ++it) {
    const std::vector<double> xy = Numbers((*it)[1]);
    Drawn::Polygon polygon;
    for (const double c : Numbers((*it)[2]))
      polygon.fill.push_back(static_cast<int>(std::lround(c / 2.55)));
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2)
      polygon.corners.push_back({xy[k], xy[k + 1]});
    drawn.polygons.push_back(std::move(polygon));
  }
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kLine); it != std::sregex_iterator();
       ++it) {
    drawn.lines.push_back({{Number((*it)[1].str()), Number((*it)[2].str())},
                           {Number((*it)[3].str()), Number((*it)[4].str())}});
  }
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kText); it != std::sregex_iterator();
       ++it) {
    drawn.texts.push_back((*it)[1]);
  }
  return drawn;
}

// The scale bar: the one outline of twelve corners. Its ends: the outline's left and right.
std::pair<double, double> BarEnds(const Drawn& drawn) {
  std::vector<const Drawn::Polygon*> bars;
  for (const Drawn::Polygon& polygon : drawn.polygons) {
    if (polygon.corners.size() == 12) bars.push_back(&polygon);
  }
  EXPECT_EQ(bars.size(), 1u);
  if (bars.empty()) return {0, 0};
  double left = bars[0]->corners[0].x;
  double right = left;
  for (const PagePoint& p : bars[0]->corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
  }
  return {left, right};
}

// The longest horizontal line drawn: with OUTLB alone, an edge of the board's outline.
double LongestHorizontalLine(const Drawn& drawn) {
  double longest = 0;
  for (const auto& [from, to] : drawn.lines) {
    if (from.y == to.y) longest = std::max(longest, std::abs(to.x - from.x));
  }
  return longest;
}

class RulerTest : public ::testing::Test {
 protected:
  RulerTest() {
    std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV",
                               folder_.Path("sample.ORV"));
  }
  std::string Sample() const { return Quote(folder_.Path("sample.ORV")); }
  ScratchDir folder_;
};

struct RulerCase {
  const char* name;
  const char* options;
  double scale;
  int lengthMm;  // worked out by hand from the sheet's width
  const char* caption;
  bool exact = false;  // --exact-scale: a true millimetre, 72/25.4 points
};

void PrintTo(const RulerCase& row, std::ostream* out) { *out << row.name; }

class RulerMeasures : public RulerTest, public ::testing::WithParamInterface<RulerCase> {};

TEST_P(RulerMeasures, BarIsItsLengthOfBoardAsTheDrawingMapsIt) {
  const RulerCase& c = GetParam();
  const bool svg = std::string(c.options).find("svg") != std::string::npos;
  const std::string output = folder_.Path(svg ? "out.svg" : "out.PDF");
  const CommandResult run =
      Plot(std::string("--layers OUTLB --holes none --ruler ") + c.options + " --scale " +
           testing::Quote(std::to_string(c.scale)) + " -o " + Quote(output) + " " + Sample());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  if (!svg) testing::ExpectReadersAccept(output);
  const Drawn drawn = svg ? ReadSvg(ReadBytes(output)) : ReadPdf(ReadBytes(output));

  const auto [left, right] = BarEnds(drawn);
  const double barPt = right - left;
  const double pointsPerMm = c.exact ? kTruePointsPerMm : kDrawingPointsPerMm;
  const double otherPointsPerMm = c.exact ? kDrawingPointsPerMm : kTruePointsPerMm;
  // The ends are written to 0.01 point, as every coordinate of the drawing is.
  EXPECT_NEAR(barPt, c.lengthMm * c.scale * pointsPerMm, 0.0101);
  // The comparison sees the difference of the two factors: 0.16 point at the least here.
  EXPECT_GT(std::abs(barPt - c.lengthMm * c.scale * otherPointsPerMm), 0.1);
  // The board's outline maps as the bar does.
  const double edgePt = LongestHorizontalLine(drawn);
  ASSERT_GT(edgePt, 0);
  EXPECT_NEAR(edgePt, kOutlineEdgeMm * c.scale * pointsPerMm, 0.0101);
  // Against the board drawn beside it: the bar, in millimetres of the outline's edge.
  EXPECT_NEAR(barPt / edgePt * kOutlineEdgeMm, c.lengthMm, 0.02);
  EXPECT_NE(std::find(drawn.texts.begin(), drawn.texts.end(), c.caption), drawn.texts.end());
}

INSTANTIATE_TEST_SUITE_P(Pages, RulerMeasures,
                         ::testing::Values(
                             // A4 landscape, 842 points: a fifth is 168.4.
                             RulerCase{"FullSize", "", 1, 50, "50 mm \\(100%\\)"},
                             RulerCase{"Mirrored", "--mirror", 1, 50, "50 mm \\(100%\\)"},
                             RulerCase{"TwoAndAHalf", "", 2.5, 20, "20 mm \\(250%\\)"},
                             RulerCase{"ThreeTenths", "", 0.3, 100, "100 mm \\(30%\\)"},
                             // Beyond A0: 10 x the board's 110 mm and the margins, a fifth of 3324.
                             RulerCase{"Oversize", "", 10, 20, "20 mm \\(1000%\\)"},
                             RulerCase{"Svg", "--format svg", 1, 50, "50 mm (100%)"},
                             RulerCase{"SvgTwoAndAHalf", "--format svg", 2.5, 20, "20 mm (250%)"},
                             // A true millimetre: the captions keep the scale asked for.
                             RulerCase{"ExactFullSize", "--exact-scale", 1, 50,
                                       "50 mm \\(100%\\)", true},
                             RulerCase{"ExactMirrored", "--exact-scale --mirror", 1, 50,
                                       "50 mm \\(100%\\)", true},
                             RulerCase{"ExactTwoAndAHalf", "--exact-scale", 2.5, 20,
                                       "20 mm \\(250%\\)", true},
                             RulerCase{"ExactOversize", "--exact-scale", 10, 20,
                                       "20 mm \\(1000%\\)", true},
                             RulerCase{"ExactSvg", "--exact-scale --format svg", 1, 50,
                                       "50 mm (100%)", true}),
                         [](const auto& param) { return std::string(param.param.name); });

struct PixelCase {
  const char* name;
  double scale;
  int dpi;
  int lengthMm;
  bool exact = false;
};

void PrintTo(const PixelCase& row, std::ostream* out) { *out << row.name; }

class RulerPixels : public RulerTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(RulerPixels, RenderedBarIsAsLongAsItsLengthOnPaper) {
  const PixelCase& c = GetParam();
  const std::string pdf = folder_.Path("out.PDF");
  ASSERT_EQ(Plot("--layers OUTLB --ruler --no-title --scale " + std::to_string(c.scale) +
                 (c.exact ? " --exact-scale" : "") + " -o " + Quote(pdf) + " " + Sample())
                .exitCode,
            0);
  // Only the page's lowest 40 points, right half, are rendered: the bar is there.
  const CommandResult info = RunCommand("pdfinfo " + Quote(pdf));
  std::smatch size;
  ASSERT_TRUE(std::regex_search(info.out, size, std::regex("Page size: +([0-9.]+) x ([0-9.]+)")))
      << info.out;
  const double pixelsPerPoint = c.dpi / 72.0;
  const int width = static_cast<int>(std::stod(size[1]) * pixelsPerPoint);
  const int height = static_cast<int>(std::stod(size[2]) * pixelsPerPoint);
  const int lowest = static_cast<int>(40.0 * pixelsPerPoint);
  const CommandResult render = RunCommand(
      "pdftoppm -r " + std::to_string(c.dpi) + " -singlefile -x " + std::to_string(width / 2) +
      " -y " + std::to_string(height - lowest) + " -W " + std::to_string(width - width / 2) +
      " -H " + std::to_string(lowest) + " " + Quote(pdf) + " " + Quote(folder_.Path("page")));
  ASSERT_EQ(render.exitCode, 0);
  ASSERT_EQ(render.err, "");
  const testing::RgbImage page = testing::DecodePpm(ReadBytes(folder_.Path("page.ppm")));
  // The longest dark run across a row: the bar.
  int longest = 0;
  for (int y = 0; y < page.height; ++y) {
    int run = 0;
    for (int x = 0; x < page.width; ++x) {
      const std::uint8_t* p = page.At(x, y);
      run = p[0] < 128 && p[1] < 128 && p[2] < 128 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  const double pointsPerMm = c.exact ? kTruePointsPerMm : kDrawingPointsPerMm;
  const double expected = c.lengthMm * c.scale * pointsPerMm * c.dpi / 72;
  EXPECT_NEAR(longest, expected, 1) << "scale " << c.scale << " at " << c.dpi << " dpi";
}

INSTANTIATE_TEST_SUITE_P(Resolutions, RulerPixels,
                         ::testing::Values(PixelCase{"FullSizeAt100Dpi", 1, 100, 50},
                                           PixelCase{"FullSizeAt150Dpi", 1, 150, 50},
                                           PixelCase{"ThreeTenthsAt150Dpi", 0.3, 150, 100},
                                           // 50 mm at 600 dpi: 1181.1 pixels, 2.2 fewer
                                           // than the drawing's own millimetres give.
                                           PixelCase{"ExactAt600Dpi", 1, 600, 50, true},
                                           PixelCase{"OwnAt600Dpi", 1, 600, 50}),
                         ::testing::PrintToStringParamName());

// "N12". (Built by appending: GCC 12 warns falsely about "N" + std::to_string.)
template <typename Number>
std::string NetName(Number number) {
  std::string name = "N";
  name += std::to_string(number);
  return name;
}

// Forty-one nets, every one on TOP1 but net 2 (on TOP2 only), net 0 and net 50 (no entry).
std::string ManyNetsDesign() {
  std::string design = "#DATA\r\n";
  for (int net : {0, 1, 3, 50}) {
    design += "LINE 1 0 0 " + std::to_string(net) + " 80000000 3000 0 100000 " +
              std::to_string(100000 + net * 1000) + " 300000 " +
              std::to_string(100000 + net * 1000) + "\r\n";
  }
  for (int net = 4; net <= 41; ++net) {
    design += "LINE 1 0 0 " + std::to_string(net) + " 80000000 3000 0 100000 " +
              std::to_string(100000 + net * 1000) + " 300000 " +
              std::to_string(100000 + net * 1000) + "\r\n";
  }
  design += "LINE 1 0 0 2 40000000 3000 0 100000 900000 300000 900000\r\n#RATS\r\n#NETCFG\r\n";
  const auto entry = [](const std::string& name, int colour) {
    return "NET  :  <" + name + ">\r\n  CLASS  :  <SIGNAL>\r\n  WIDTH  :  <2500>\r\n" +
           "  CLEAR  :  <2000>\r\n  PINS  :  <2>\r\n  TOPOLOGY  :  <0>\r\n<" +
           std::to_string(colour) + "> <1> <0>\r\n";
  };
  design += entry("\x95\x5C(1)", 2) + entry("HIDDEN", 4) + entry("\x87\x9A", 5);
  for (int net = 4; net <= 41; ++net) design += entry(NetName(net), 20 + net % 12);
  return design + "#END\r\n";
}

TEST(KeyOfNets, NetsDrawnOnTheLayersByNameInTheirBytesUpToThirtyTwo) {
  ScratchDir folder;
  WriteBytes(folder.Path("nets.ORV"), ManyNetsDesign());
  const std::string pdf = folder.Path("nets.PDF");
  const std::string svg = folder.Path("nets.svg");
  for (const std::string& output : {pdf, svg}) {
    const CommandResult run = Plot("--layers TOP1 --net-colours --legend -o " + Quote(output) +
                                   " " + Quote(folder.Path("nets.ORV")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
  testing::ExpectReadersAccept(pdf);

  // Nets 1, 3, 4..33 in the key, then 34..41 summed up; net 2 is on no drawn layer.
  Lines expected{"\x95\x5C\x5C\\(1\\)", "\x87\x9A"};
  for (int net = 4; net <= 33; ++net) expected.push_back(NetName(net));
  expected.push_back(Utf8ToCp932("… 8 more"));
  Lines keyTexts = ReadPdf(ReadBytes(pdf)).texts;
  keyTexts.pop_back();  // the title block
  EXPECT_EQ(keyTexts, expected);

  const CommandResult text = RunCommand("pdftotext " + Quote(pdf) + " -");
  EXPECT_EQ(text.err, "");
  for (const char* shown : {"表(1)", "∵", "N33", "… 8 more"}) {
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown;
  }
  for (const char* absent : {"HIDDEN", "N34", "net 50"}) {
    EXPECT_EQ(text.out.find(absent), std::string::npos) << absent;
  }

  const CommandResult lint = RunCommand("xmllint --noout " + Quote(svg));
  EXPECT_EQ(lint.exitCode, 0) << lint.err;
  Lines svgTexts = ReadSvg(ReadBytes(svg)).texts;
  ASSERT_EQ(svgTexts.size(), 34u);
  EXPECT_EQ(svgTexts[0], "表(1)");
  EXPECT_EQ(svgTexts[1], "∵");
  EXPECT_EQ(svgTexts[32], "… 8 more");
}

struct KeyColourCase {
  const char* name;
  const char* keyOptions;      // the plot whose key is read
  const char* drawingOptions;  // the plot whose drawing is read
  bool same;
};

void PrintTo(const KeyColourCase& row, std::ostream* out) { *out << row.name; }

class KeyColours : public RulerTest, public ::testing::WithParamInterface<KeyColourCase> {};

TEST_P(KeyColours, KeyShowsTheColoursTheDrawingUses) {
  const KeyColourCase& c = GetParam();
  const auto plot = [&](const std::string& options, const std::string& name) {
    const std::string output = folder_.Path(name);
    const CommandResult run =
        Plot("--layers TOP1,BOT1,SILK1A,OUTLB --holes none --no-metal-check --legend " + options +
             " -o " + Quote(output) + " " + Sample());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return ReadPdf(ReadBytes(output));
  };
  const Drawn keyed = plot(c.keyOptions, "key.PDF");
  const Drawn drawing = plot(c.drawingOptions, "drawing.PDF");

  // The key's lines are the four-cornered fills at the title block's left edge.
  const std::vector<int> black{0, 0, 0};
  std::set<std::vector<int>> key;
  for (const Drawn::Polygon& polygon : keyed.polygons) {
    if (polygon.corners.size() == 4 && polygon.corners[0].x == 80) key.insert(polygon.fill);
  }
  EXPECT_GE(key.size(), 4u);
  // Black also marks what belongs to no net (the silk) and starts every page.
  key.erase(black);
  std::set<std::vector<int>> drawn = drawing.strokeColours;
  drawn.erase(black);
  EXPECT_EQ(key == drawn, c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Colourings, KeyColours,
    ::testing::Values(KeyColourCase{"Layers", "--layer-colours", "--layer-colours", true},
                      KeyColourCase{"Nets", "--net-colours", "--net-colours", true},
                      KeyColourCase{"LayerKeyIsNoNetKey", "--layer-colours", "--net-colours",
                                    false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(RulerTest, KeyNoteOnStderrOnceForSeveralDesigns) {
  std::filesystem::copy_file(folder_.Path("sample.ORV"), folder_.Path("second.ORV"));
  const CommandResult run =
      Plot("--legend --ruler " + Sample() + " " + Quote(folder_.Path("second.ORV")));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "laytint-plot: " + folder_.Path("sample_FILE.PDF") + ": " +
                         kMessageKeyWithoutColours + "\n");
}

}  // namespace
}  // namespace laytint
