// The key of colours end to end through laytint-plot: clear of everything drawn, in the first
// place with room (the lower left corner as before, another corner, the sheet's margin, a page
// of its own), pale lines outlined, and a page with nothing to key said so. Read back from the
// PDF's content and from pdftoppm's pixels.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/ink_compare.h"
#include "support/pdf_golden.h"
#include "support/scratch_dir.h"

namespace laytint {
namespace {

using testing::CommandResult;
using testing::Plot;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

constexpr double kUnitsPerMm = 10000;

// A TOP1 track of `widthMm` on `net`, its ends in millimetres.
std::string Track(double widthMm, double x1, double y1, double x2, double y2, int net = 0) {
  const auto units = [](double mm) { return std::to_string(std::lround(mm * kUnitsPerMm)); };
  return "LINE 1 0 0 " + std::to_string(net) + " 80000000 " + units(widthMm) + " 0 " + units(x1) +
         " " + units(y1) + " " + units(x2) + " " + units(y2) + "\r\n";
}

// A net configuration entry: the nets are numbered from 1 in the order of their entries.
std::string NetEntry(const std::string& name, int colour) {
  return "NET  :  <" + name + ">\r\n  CLASS  :  <SIGNAL>\r\n  WIDTH  :  <2500>\r\n" +
         "  CLEAR  :  <2000>\r\n  PINS  :  <2>\r\n  TOPOLOGY  :  <0>\r\n<" +
         std::to_string(colour) + "> <1> <0>\r\n";
}

std::string Design(const std::string& records, const std::string& nets = "") {
  return "#DATA\r\n" + records + "#RATS\r\n" + (nets.empty() ? "" : "#NETCFG\r\n" + nets) +
         "#END\r\n";
}

enum Corner : unsigned { kLowerLeft = 1, kLowerRight = 2, kUpperLeft = 4, kUpperRight = 8 };

// A 290 × 200 mm board that fills an A4 landscape sheet but for a margin of 9 and 13 points:
// a wide track across the place a one-row key takes in each corner of `inked`. The tracks come
// last, after short ones in the middle, so that a save cut into ranges draws them on a thread
// of their own.
std::string SheetBoard(unsigned inked) {
  std::string records = Track(0.1, 0, 0, 1, 0) + Track(0.1, 289, 200, 290, 200);
  for (int i = 0; i < 300; ++i) records += Track(0.3, 140, 60 + i * 0.25, 150, 60 + i * 0.25);
  if (inked & kLowerLeft) records += Track(8, 0, 7, 70, 7);
  if (inked & kLowerRight) records += Track(8, 220, 7, 290, 7);
  if (inked & kUpperLeft) records += Track(8, 0, 193, 70, 193);
  if (inked & kUpperRight) records += Track(8, 220, 193, 290, 193);
  return Design(records);
}

// A 900 × 600 mm board on a page beyond A0 with a margin of 100 points all round: a 10 mm track
// from each corner of the board inwards, where the corners of a key of nine rows reach in.
std::string WideMarginBoard() {
  return Design(Track(10, 0, 0, 50, 50) + Track(10, 900, 0, 850, 50) + Track(10, 0, 600, 50, 550) +
                Track(10, 900, 600, 850, 550));
}
constexpr const char* kNineLayers = "TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,STOPUA,STOPLB,OUTLB";
constexpr double kWideMarginPt = 100;

struct Box {
  double left, bottom, right, top;
};

// A filled polygon of the content: "q", "r g b rg", corners ("x y m", "x y l"...), "f", "Q".
struct Fill {
  std::string colour;  // "r g b"
  Box box;
};

double Number(std::string_view text) {
  double value = NAN;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The fills of content stream `index` (0: the first page's) of a PDF written uncompressed.
std::vector<Fill> PdfFills(const std::string& pdf, std::size_t index = 0) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i <= index; ++i) {
    begin = pdf.find("\r\nstream\r\n", begin);
    if (begin == std::string::npos) return {};
    begin += 10;
  }
  const std::vector<std::string> lines =
      testing::SplitCrLf(pdf.substr(begin, pdf.find("endstream", begin) - begin));
  std::vector<Fill> fills;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != "q" || !lines[i + 1].ends_with(" rg")) continue;
    Fill fill{lines[i + 1].substr(0, lines[i + 1].size() - 3), {1e9, 1e9, -1e9, -1e9}};
    for (i += 2; i < lines.size() && lines[i] != "f"; ++i) {
      const std::size_t space = lines[i].find(' ');
      const double x = Number(lines[i].substr(0, space));
      const double y = Number(lines[i].substr(space + 1));
      fill.box = {std::min(fill.box.left, x), std::min(fill.box.bottom, y),
                  std::max(fill.box.right, x), std::max(fill.box.top, y)};
    }
    fills.push_back(fill);
  }
  return fills;
}

// The same of an SVG: <polygon points="x,y ..." fill="rgb(...)">.
std::vector<Fill> SvgFills(const std::string& svg) {
  static const std::regex kPolygon("<polygon points=\"([^\"]*)\" fill=\"rgb\\(([^)]*)\\)\"");
  static const std::regex kNumber("-?[0-9.]+");
  std::vector<Fill> fills;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kPolygon);
       it != std::sregex_iterator(); ++it) {
    const std::string points = (*it)[1];
    std::vector<double> xy;
    for (auto n = std::sregex_iterator(points.begin(), points.end(), kNumber);
         n != std::sregex_iterator(); ++n) {
      xy.push_back(Number(n->str()));
    }
    Fill fill{(*it)[2], {1e9, 1e9, -1e9, -1e9}};
    for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
      fill.box = {std::min(fill.box.left, xy[k]), std::min(fill.box.bottom, xy[k + 1]),
                  std::max(fill.box.right, xy[k]), std::max(fill.box.top, xy[k + 1])};
    }
    fills.push_back(fill);
  }
  return fills;
}

// The key's lines: fills 18 × 2 points.
std::vector<Box> KeyLines(const std::vector<Fill>& fills) {
  std::vector<Box> lines;
  for (const Fill& fill : fills) {
    const Box& b = fill.box;
    if (std::abs(b.right - b.left - 18) < 0.005 && std::abs(b.top - b.bottom - 2) < 0.005) {
      lines.push_back(b);
    }
  }
  return lines;
}

// Where DrawKey started the key: the left end of its lowest row's baseline, 1.5 points below
// that row's line.
struct KeyAt {
  double x, y;
};
KeyAt KeyStart(const std::vector<Box>& lines) {
  KeyAt at{1e9, 1e9};
  for (const Box& line : lines) {
    at.x = std::min(at.x, line.left);
    at.y = std::min(at.y, line.bottom - 1.5);
  }
  return at;
}

struct PlaceCase {
  const char* name;
  std::string (*design)();
  const char* options;
  const char* format;
  // Where the key's start must lie, or "own page" (PDF) / "left out" (SVG).
  const char* place;
  const char* note;  // the one line on stderr after "laytint-plot: <output>: "; none: ""
};

void PrintTo(const PlaceCase& row, std::ostream* out) { *out << row.name; }

class KeyPlaces : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(KeyPlaces, FirstPlaceWithRoom) {
  const PlaceCase& c = GetParam();
  ScratchDir folder;
  const std::string design = folder.Write("board.ORV", c.design());
  const bool svg = std::string(c.format) == "svg";
  std::string bytes;
  // Drawn on one thread and cut into ranges on three, the last range's tracks drawn on a
  // thread of their own: the key must see them either way, and the bytes are the same.
  for (const char* threads : {"1", "3"}) {
    const std::string output = folder.Path(std::string("key-") + threads + "." + c.format);
    const CommandResult run = Plot(std::string("--legend ") + c.options + " --threads " + threads +
                                   " -o " + Quote(output) + " " + Quote(design));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              std::string(c.note).empty() ? "" : "laytint-plot: " + output + ": " + c.note + "\n");
    if (bytes.empty()) {
      bytes = ReadBytes(output);
      if (!svg) testing::ExpectReadersAccept(output);
    } else {
      EXPECT_TRUE(ReadBytes(output) == bytes) << threads << " threads";
    }
  }

  const std::string place = c.place;
  const std::vector<Box> lines = KeyLines(svg ? SvgFills(bytes) : PdfFills(bytes));
  if (place == "left out" || place == "own page") {
    EXPECT_TRUE(lines.empty());
    if (place == "own page") {
      // The key as it always stood, on a second page.
      const std::vector<Box> own = KeyLines(PdfFills(bytes, 1));
      ASSERT_FALSE(own.empty());
      EXPECT_EQ(KeyStart(own).x, 80);
      EXPECT_EQ(KeyStart(own).y, 30);
    }
    return;
  }
  ASSERT_FALSE(lines.empty());
  const KeyAt at = KeyStart(lines);
  constexpr double kA4Width = 842, kA4Height = 595;
  if (place == "lower left") {
    EXPECT_EQ(at.x, 80);
    EXPECT_EQ(at.y, 30);
  } else if (place == "lower right") {
    EXPECT_GT(at.x, kA4Width / 2);
    EXPECT_LT(at.y, kA4Height / 2);
  } else if (place == "upper left") {
    EXPECT_EQ(at.x, 80);
    EXPECT_GT(at.y, kA4Height / 2);
  } else if (place == "upper right") {
    EXPECT_GT(at.x, kA4Width / 2);
    EXPECT_GT(at.y, kA4Height / 2);
  } else {
    // On the margin left of the board, the whole key.
    ASSERT_EQ(place, "left margin");
    EXPECT_GE(at.x, 10);
    for (const Box& line : lines) EXPECT_LT(line.right, kWideMarginPt);
  }
}

std::string Clear() { return SheetBoard(0); }
std::string LowerLeftInked() { return SheetBoard(kLowerLeft); }
std::string LowerCornersInked() { return SheetBoard(kLowerLeft | kLowerRight); }
std::string UpperRightClear() { return SheetBoard(kLowerLeft | kLowerRight | kUpperLeft); }
std::string CornersInked() {
  return SheetBoard(kLowerLeft | kLowerRight | kUpperLeft | kUpperRight);
}

constexpr const char* kOwnPageNote =
    "the key is on a page of its own at the end: the drawing leaves it no room";
constexpr const char* kLeftOutNote =
    "the key is left out: the drawing leaves it no room, and this output holds one page";

INSTANTIATE_TEST_SUITE_P(
    Boards, KeyPlaces,
    ::testing::Values(PlaceCase{"LowerLeftClear", Clear, "--layers TOP1 --layer-colours", "PDF",
                                "lower left", ""},
                      PlaceCase{"LowerLeftInked", LowerLeftInked, "--layers TOP1 --layer-colours",
                                "PDF", "lower right", ""},
                      // The scale bar stands in the lower right corner, below the key's baseline.
                      PlaceCase{"LowerLeftInkedWithRuler", LowerLeftInked,
                                "--layers TOP1 --layer-colours --ruler", "PDF", "lower right", ""},
                      PlaceCase{"LowerCornersInked", LowerCornersInked,
                                "--layers TOP1 --layer-colours", "PDF", "upper left", ""},
                      PlaceCase{"UpperRightClear", UpperRightClear, "--layers TOP1 --layer-colours",
                                "PDF", "upper right", ""},
                      PlaceCase{
                          "CornersInkedMarginWide", WideMarginBoard,
                          "--layer-colours --holes none --layers TOP1,VDD1,GND1,BOT1,SILK1A,SILK1B,"
                          "STOPUA,STOPLB,OUTLB",  // kNineLayers
                          "PDF", "left margin", ""},
                      PlaceCase{"CornersInkedMarginNarrow", CornersInked,
                                "--layers TOP1 --layer-colours", "PDF", "own page", kOwnPageNote},
                      PlaceCase{"CornersInkedSvg", CornersInked, "--layers TOP1 --layer-colours",
                                "svg", "left out", kLeftOutNote}),
    [](const auto& param) { return std::string(param.param.name); });

// What each pixel of a page rendered by pdftoppm at `dpi` holds.
testing::RgbImage Render(const std::string& pdf, int dpi, ScratchDir& folder,
                         const std::string& name) {
  const CommandResult render = RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 " +
                                          Quote(pdf) + " " + Quote(folder.Path(name)));
  EXPECT_EQ(render.exitCode, 0) << render.err;
  return testing::DecodePpm(ReadBytes(folder.Path(name + "-1.ppm")));
}

// The key's pixels (where the page with the key differs from the page without), moved by
// (dx, dy) pixels, that lie on ink of the page without it.
int KeyPixelsOnInk(const testing::RgbImage& withKey, const testing::RgbImage& without, int dx,
                   int dy) {
  constexpr int kChanged = 48;  // a step in any channel: anti-aliased edges of the key count
  constexpr int kInk = 160;     // a channel this dark or darker: drawn, not paper
  int count = 0;
  for (int y = 0; y < withKey.height; ++y) {
    for (int x = 0; x < withKey.width; ++x) {
      const std::uint8_t* a = withKey.At(x, y);
      const std::uint8_t* b = without.At(x, y);
      if (std::abs(a[0] - b[0]) < kChanged && std::abs(a[1] - b[1]) < kChanged &&
          std::abs(a[2] - b[2]) < kChanged) {
        continue;
      }
      const int mx = x + dx;
      const int my = y + dy;
      if (mx < 0 || my < 0 || mx >= without.width || my >= without.height) continue;
      const std::uint8_t* under = without.At(mx, my);
      if (under[0] <= kInk || under[1] <= kInk || under[2] <= kInk) ++count;
    }
  }
  return count;
}

// Every corner of the page is crossed by a track: the key finds the margin, and none of its
// pixels lies on the drawing's. Where the rule before put it, in the lower left corner, the
// same pixels lie on the track there.
TEST(KeyClearOfInk, NoPixelOfTheKeyOnTheDrawing) {
  ScratchDir folder;
  const std::string design = folder.Write("board.ORV", WideMarginBoard());
  const std::string options =
      std::string("--layer-colours --holes none --layers ") + kNineLayers + " ";
  const std::string keyed = folder.Path("keyed.PDF");
  const std::string plain = folder.Path("plain.PDF");
  ASSERT_EQ(Plot(options + "--legend -o " + Quote(keyed) + " " + Quote(design)).exitCode, 0);
  ASSERT_EQ(Plot(options + "-o " + Quote(plain) + " " + Quote(design)).exitCode, 0);
  constexpr int kDpi = 36;
  const testing::RgbImage withKey = Render(keyed, kDpi, folder, "keyed");
  const testing::RgbImage without = Render(plain, kDpi, folder, "plain");
  ASSERT_EQ(withKey.width, without.width);
  ASSERT_EQ(withKey.height, without.height);

  const KeyAt at = KeyStart(KeyLines(PdfFills(ReadBytes(keyed))));
  ASSERT_LT(at.x, kWideMarginPt);
  EXPECT_EQ(KeyPixelsOnInk(withKey, without, 0, 0), 0);
  // The same key moved to the lower left corner's start (80, 30); pixel rows run downwards.
  const int dx = static_cast<int>(std::lround((80 - at.x) * kDpi / 72));
  const int dy = static_cast<int>(std::lround((at.y - 30) * kDpi / 72));
  EXPECT_GT(KeyPixelsOnInk(withKey, without, dx, dy), 0);
}

// White, the palette's near-white grey and yellow all but vanish on paper: each line of theirs
// has a dark frame filled just before it; red, green and cyan lines have none.
TEST(KeyOutline, PaleLinesFramedOthersNot) {
  ScratchDir folder;
  const std::vector<std::pair<std::string, int>> nets{{"PAPER", 100}, {"MIST", 25}, {"SUN", 6},
                                                      {"RED", 2},     {"GREEN", 4}, {"CYAN", 5}};
  std::string records;
  std::string entries;
  for (std::size_t i = 0; i < nets.size(); ++i) {
    const double y = 10 + 5 * static_cast<double>(i);
    records += Track(0.5, 10, y, 60, y, static_cast<int>(i + 1));
    entries += NetEntry(nets[i].first, nets[i].second);
  }
  const std::string design = folder.Write("nets.ORV", Design(records, entries));
  const std::string output = folder.Path("nets.PDF");
  const CommandResult run =
      Plot("--layers TOP1 --net-colours --legend -o " + Quote(output) + " " + Quote(design));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  testing::ExpectReadersAccept(output);

  const std::vector<Fill> fills = PdfFills(ReadBytes(output));
  std::vector<std::pair<std::string, bool>> framed;  // each key line's colour, framed or not
  for (std::size_t i = 0; i < fills.size(); ++i) {
    const Box& b = fills[i].box;
    if (std::abs(b.right - b.left - 18) > 0.005 || std::abs(b.top - b.bottom - 2) > 0.005) continue;
    bool frame = false;
    if (i > 0) {
      const Box& f = fills[i - 1].box;
      frame = fills[i - 1].colour == "0.35 0.35 0.35" && f.left < b.left && f.right > b.right &&
              f.bottom < b.bottom && f.top > b.top;
    }
    framed.emplace_back(fills[i].colour, frame);
  }
  const std::vector<std::pair<std::string, bool>> expected{
      {"1.00 1.00 1.00", true},  {"0.92 0.93 0.93", true},  {"1.00 1.00 0.00", true},
      {"1.00 0.00 0.00", false}, {"0.00 1.00 0.00", false}, {"0.00 1.00 1.00", false}};
  EXPECT_EQ(framed, expected);
}

// A page of a page per layer whose layer draws no net of a colour has no key, and one line on
// stderr says so; the page whose layer does has its key and says nothing.
TEST(KeyNotes, PageWithoutNetsToKeySaysSoInOneLine) {
  ScratchDir folder;
  const std::string records = Track(0.5, 10, 10, 60, 10, 1) +
                              "LINE 1 0 0 0 8000 5000 0 100000 200000 600000 200000\r\n";  // BOT1
  const std::string design = folder.Write("nets.ORV", Design(records, NetEntry("GND", 2)));
  const std::string output = folder.Path("nets.PDF");
  const CommandResult run = Plot("--pages per-layer --layers TOP1,BOT1 --net-colours --legend -o " +
                                 Quote(output) + " " + Quote(design));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "laytint-plot: " + output +
                         ": no key on page 'BOT1': it draws no net with a net colour\n");
  const std::string pdf = ReadBytes(output);
  EXPECT_EQ(KeyLines(PdfFills(pdf, 0)).size(), 1u);  // TOP1: GND
  EXPECT_TRUE(KeyLines(PdfFills(pdf, 1)).empty());
}

}  // namespace
}  // namespace laytint
