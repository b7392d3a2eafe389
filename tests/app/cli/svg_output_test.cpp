// laytint-plot's SVG files, read by real readers (xmllint, rsvg-convert) and set against the PDF
// of the same options: both are rendered to pixels (rsvg-convert, pdftoppm) and must put their
// ink in the same places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/pdf_golden.h"
#include "support/ink_compare.h"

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

// Every layer identifier a window box selects.
std::string AllLayers() {
  return "TOP1,TOP2,TOP3,TOP4,TOP5,TOP6,TOP7,TOP8,TOP9,TOP10,TOP11,TOP12,TOP13,TOP14,VDD1,VDD2,"
         "BOT1,BOT2,BOT3,BOT4,BOT5,BOT6,BOT7,BOT8,BOT9,BOT10,BOT11,BOT12,BOT13,BOT14,GND1,GND2,"
         "SILK1A,SILK2A,REGISTA,SIZEUA,JP1A,STOPUA,DATAA,WORK1A,WORK2A,P角度A,METALUA,HOLEA,"
         "SILK1B,SILK2B,REGISTB,SIZELB,JP1B,STOPLB,OUTLB,WORK1B,WORK2B,WORK3B,METALLB,HCMTB,RATSB";
}

// What an XPath expression gives as a string, read by xmllint (the SVG namespace is the
// default one, so elements are named by local-name()).
std::string XPathString(const std::string& file, const std::string& expression) {
  const CommandResult run =
      RunCommand("xmllint --xpath " + Quote("string(" + expression + ")") + " " + Quote(file));
  EXPECT_EQ(run.exitCode, 0) << expression << "\n" << run.err;
  std::string value = run.out;
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// The page's size in points as pdfinfo reads it from the PDF.
std::pair<double, double> PdfPageSize(const std::string& pdf) {
  const CommandResult run = RunCommand("pdfinfo " + Quote(pdf));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::pair<double, double> size{0, 0};
  const std::size_t at = run.out.find("Page size:");
  EXPECT_NE(at, std::string::npos) << run.out;
  if (at != std::string::npos) {
    std::sscanf(run.out.c_str() + at, "Page size: %lf x %lf pts", &size.first, &size.second);
  }
  return size;
}

// The SVG's width and height, which must be given in points.
std::pair<double, double> SvgPageSize(const std::string& svg) {
  const std::string size = XPathString(svg, "concat(/*/@width, ' ', /*/@height)");
  std::pair<double, double> points{0, 0};
  char unit[2][4] = {};
  EXPECT_EQ(
      std::sscanf(size.c_str(), "%lf%3s %lf%3s", &points.first, unit[0], &points.second, unit[1]),
      4)
      << size;
  EXPECT_EQ(std::string(unit[0]) + " " + unit[1], "pt pt") << size;
  return points;
}

class SvgOutputTest : public ::testing::Test {
 protected:
  SvgOutputTest() {
    std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV",
                               folder_.Path("sample.ORV"));
  }

  std::string Sample() const { return Quote(folder_.Path("sample.ORV")); }

  // Plots the sample with `options` into `name` in the folder; returns the path.
  std::string PlotSample(const std::string& options, const std::string& name) {
    const std::string output = folder_.Path(name);
    const CommandResult run = Plot(options + " -o " + Quote(output) + " " + Sample());
    EXPECT_EQ(run.exitCode, 0) << options << "\n" << run.err;
    EXPECT_EQ(run.err, "") << options;
    return output;
  }

  ScratchDir folder_;
};

// ---------------------------------------------------------------------------------------------
// Readers accept every kind of page.

struct ReadersCase {
  const char* name;
  std::string options;
};

void PrintTo(const ReadersCase& row, std::ostream* out) { *out << row.name; }

class SvgReadersAccept : public SvgOutputTest, public ::testing::WithParamInterface<ReadersCase> {};

TEST_P(SvgReadersAccept, WellFormedAndRendersQuietly) {
  const std::string svg = PlotSample("--format svg " + GetParam().options, "out.svg");
  testing::ExpectSvgReadersAccept(svg);
  EXPECT_EQ(folder_.Names(), (Lines{"out.svg", "sample.ORV"}));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SvgReadersAccept,
    ::testing::Values(
        ReadersCase{"Default", ""}, ReadersCase{"AllLayers", "--layers " + AllLayers()},
        ReadersCase{"OutlineMirroredNetColours",
                    "--layers TOP1,BOT1,SILK1A,OUTLB --outline --mirror --net-colours --holes "
                    "by-layer"},
        ReadersCase{"LayerColoursScaled",
                    "--layers TOP1,BOT1,VDD1 --layer-colours --holes none --scale 2.5"},
        ReadersCase{"DensityMap", "--layers RATSB,OUTLB --density --seed 3"},
        ReadersCase{"OtherLayersWide",
                    "--layers P角度A,METALUA,METALLB,HOLEA,SIZEUA,WORK1A --no-metal-check --width "
                    "0.5 --outline"},
        ReadersCase{"BeyondA0", "--layers TOP1,OUTLB --scale 10"},
        // What XML reserves, in the title.
        ReadersCase{"XmlReservedInTheTitle",
                    "--layers TOP1,OUTLB --scale 0.1 --suffix \"a<b>&'c\\\"]]>表\""}),
    ::testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------
// The SVG draws what the PDF draws.

constexpr int kDotsPerInch = 72;  // a pixel a point
// Ink of one render must lie within this many pixels of the other's: the renderers place the
// edges of a line differently by a pixel or so.
constexpr int kReach = 2;
// The share of either render's ink that may lack the other's near it. Measured on the sample
// at 72 dpi: at most 0.14 % on the option sets drawn alike below, at least 11 % on those drawn
// differently.
constexpr double kAllowedMismatch = 0.01;

struct InkCase {
  const char* name;
  std::string pdfOptions;
  std::string svgOptions;  // the same as the PDF's when empty
  bool same;               // whether the two must be found alike
};

void PrintTo(const InkCase& row, std::ostream* out) {
  *out << row.name << ": PDF " << row.pdfOptions << "; SVG "
       << (row.svgOptions.empty() ? row.pdfOptions : row.svgOptions);
}

// How pdftoppm draws a line thinner than a pixel.
enum class ThinLines {
  Solid,  // a pixel wide and dark
  Shape,  // as wide as it is, so a light grey: as rsvg-convert draws it
};

testing::RgbImage RenderPdf(const std::string& pdf, ThinLines thinLines) {
  const std::string picture = pdf + (thinLines == ThinLines::Solid ? "-solid" : "-shape");
  const CommandResult run =
      RunCommand("pdftoppm -r " + std::to_string(kDotsPerInch) + " -thinlinemode " +
                 (thinLines == ThinLines::Solid ? "solid" : "shape") + " -singlefile " +
                 Quote(pdf) + " " + Quote(picture));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return testing::DecodePpm(ReadBytes(picture + ".ppm"));
}

testing::RgbImage RenderSvg(const std::string& svg, int width, int height) {
  const CommandResult run =
      RunCommand("rsvg-convert -w " + std::to_string(width) + " -h " + std::to_string(height) +
                 " -f png -o " + Quote(svg + ".png") + " " + Quote(svg));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  return testing::DecodePng(ReadBytes(svg + ".png"));
}

std::string Describe(const testing::InkMismatch& mismatch) {
  return "PDF's without SVG's near: " + std::to_string(mismatch.firstMissingInSecond * 100) +
         " % of " + std::to_string(mismatch.firstInk) + " samples; SVG's without PDF's near: " +
         std::to_string(mismatch.secondMissingInFirst * 100) + " % of " +
         std::to_string(mismatch.secondInk) + " samples";
}

class SvgMatchesPdf : public SvgOutputTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(SvgMatchesPdf, SameInkInTheSamePlaces) {
  const InkCase& row = GetParam();
  // No title: the two renderers choose different glyphs for it.
  const std::string pdf = PlotSample("--no-title " + row.pdfOptions, "page.PDF");
  const std::string svg = PlotSample(
      "--no-title " + (row.svgOptions.empty() ? row.pdfOptions : row.svgOptions), "page.svg");

  // The same page: the SVG's size in points is the PDF's MediaBox.
  const std::pair<double, double> pageSize = PdfPageSize(pdf);
  EXPECT_EQ(SvgPageSize(svg), pageSize);

  // Rendered at the same pixel size, the one the page's size in points gives at the resolution.
  const testing::RgbImage pdfShapes = RenderPdf(pdf, ThinLines::Shape);
  const testing::RgbImage pdfSolid = RenderPdf(pdf, ThinLines::Solid);
  EXPECT_NEAR(pdfShapes.width, pageSize.first * kDotsPerInch / 72, 1);
  EXPECT_NEAR(pdfShapes.height, pageSize.second * kDotsPerInch / 72, 1);
  const testing::RgbImage svgImage = RenderSvg(svg, pdfShapes.width, pdfShapes.height);
  ASSERT_EQ(svgImage.width, pdfShapes.width);
  ASSERT_EQ(svgImage.height, pdfShapes.height);

  // Lines as wide in both: what is dark in one is ink in the other, thin lines drawn as what
  // they are in both. Every line where the other has one, however thin: with pdftoppm's thin
  // lines dark, its ink finds at least a mark in the SVG, and the SVG's ink finds the PDF's.
  const testing::InkMismatch widths =
      testing::CompareInk(pdfShapes, svgImage, kReach, testing::kDarkFindsInk);
  const testing::InkMismatch lines =
      testing::CompareInk(pdfSolid, svgImage, kReach, testing::kInkFindsMark);
  EXPECT_GT(lines.firstInk, 1000) << "the PDF draws next to nothing";
  EXPECT_EQ(std::max(widths.Worse(), lines.Worse()) <= kAllowedMismatch, row.same)
      << "dark without ink: " << Describe(widths) << "\nink without a mark: " << Describe(lines);
}

INSTANTIATE_TEST_SUITE_P(
    OptionSets, SvgMatchesPdf,
    ::testing::Values(
        InkCase{"DefaultLayer", "", "", true},
        InkCase{"Solid", "--layers TOP1,BOT1,SILK1A,OUTLB --solid", "", true},
        InkCase{"OutlineMirroredHolesByLayer",
                "--layers TOP1,BOT1,SILK1A,OUTLB --outline --mirror --holes by-layer", "", true},
        InkCase{"LayerColoursScaled",
                "--layers TOP1,BOT1,VDD1,SILK1A,OUTLB --layer-colours --scale 2.5", "", true},
        InkCase{"NetColours", "--layers TOP1,BOT1,SILK1A,OUTLB --net-colours", "", true},
        InkCase{"DensityMap", "--layers RATSB,OUTLB --density --seed 3", "", true},
        InkCase{"OtherLayersHalfScale",
                "--layers P角度A,METALUA,METALLB,HOLEA,SIZEUA,WORK1A,OUTLB --outline --width 0.5 "
                "--scale 0.5",
                "", true},
        InkCase{"AllLayers", "--layers " + AllLayers(), "", true},
        // The comparison tells a layer left out, colours or widths lost.
        InkCase{"TopLayerLeftOut", "--layers TOP1,BOT1,OUTLB", "--layers BOT1,OUTLB", false},
        InkCase{"ColoursLost", "--layers TOP1,BOT1,SILK1A,OUTLB --layer-colours",
                "--layers TOP1,BOT1,SILK1A,OUTLB", false},
        InkCase{"WidthsLost", "--layers TOP1,BOT1,SILK1A,OUTLB --solid",
                "--layers TOP1,BOT1,SILK1A,OUTLB --outline", false}),
    [](const ::testing::TestParamInfo<InkCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Files, names and exit codes as for a PDF.

TEST_F(SvgOutputTest, FormatFollowsTheOptionOrElseTheOutputName) {
  struct Case {
    const char* options;
    const char* name;
    bool svg;
  };
  for (const Case& c :
       {Case{"", "out.svg", true}, Case{"", "out.SVG", true}, Case{"--format svg", "out.PDF", true},
        Case{"", "out.svgz", false}, Case{"--format pdf", "out.svg", false}}) {
    SCOPED_TRACE(std::string(c.options) + " -o " + c.name);
    const std::string output = PlotSample(std::string("--layers TOP1,OUTLB ") + c.options, c.name);
    const std::string bytes = ReadBytes(output);
    EXPECT_TRUE(bytes.starts_with(c.svg ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
                                        : "%PDF-1.2\r\n"))
        << bytes.substr(0, 80);
    EXPECT_EQ(folder_.Names(), (Lines{c.name, "sample.ORV"}));
    std::filesystem::remove(output);
  }
}

TEST_F(SvgOutputTest, WithoutOutputTheSvgIsNamedAfterTheDesignAndSuffix) {
  std::filesystem::copy_file(folder_.Path("sample.ORV"), folder_.Path("copy.ORV"));
  const std::string named = PlotSample("--format svg --layers TOP1,OUTLB --suffix X", "given.svg");

  const CommandResult run = Plot("--format svg --layers TOP1,OUTLB --suffix X " + Sample() + " " +
                                 Quote(folder_.Path("copy.ORV")));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(folder_.Names(),
            (Lines{"copy.ORV", "copy_X.svg", "given.svg", "sample.ORV", "sample_X.svg"}));
  // The name takes no part in the drawing.
  EXPECT_EQ(ReadBytes(folder_.Path("sample_X.svg")), ReadBytes(named));
  EXPECT_EQ(ReadBytes(folder_.Path("copy_X.svg")), ReadBytes(named));

  EXPECT_EQ(Plot("--format svg " + Sample()).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("sample_FILE.svg")));
}

TEST_F(SvgOutputTest, MissingDesignExitsOneNamingIt) {
  const std::string missing = folder_.Path("missing.ORV");
  const CommandResult run = Plot("--format svg " + Quote(missing));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "laytint-plot: cannot open '" + missing + "': No such file or directory\n");
  EXPECT_EQ(folder_.Names(), (Lines{"sample.ORV"}));
}

TEST_F(SvgOutputTest, OutputInAMissingFolderExitsOneAndLeavesNothing) {
  const std::string output = folder_.Path("gone/out.svg");
  const CommandResult run = Plot("-o " + Quote(output) + " " + Sample());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "laytint-plot: cannot create '" + output + "': No such file or directory\n");
  EXPECT_EQ(folder_.Names(), (Lines{"sample.ORV"}));
}

// A design of `holes` holes; in outline display each one is a circle of its own.
std::string DesignOfHoles(int holes) {
  std::string design = "#DATA\r\n";
  for (int i = 0; i < holes; ++i) {
    design += "SSS 1 0 124 " + std::to_string(100000 + (i % 1000) * 37) + " " +
              std::to_string(140000 + (i / 1000) * 50) + " 0 0 0 0 7d00 0 7d0 a410 0\r\n";
  }
  return design + "#RATS\r\n";
}

TEST_F(SvgOutputTest, FullDiskLeavesNoWorkFileAndKeepsTheEarlierSvg) {
  WriteBytes(folder_.Path("holes.ORV"), DesignOfHoles(3000));
  const std::string output = folder_.Path("holes_FILE.svg");
  const std::string command =
      Quote(LAYTINT_PLOT_EXE) + " --format svg --outline " + Quote(folder_.Path("holes.ORV"));
  ASSERT_EQ(RunCommand(command).exitCode, 0);
  const std::uintmax_t size = std::filesystem::file_size(output);
  ASSERT_GT(size, 200u * 1024);

  // No file of the run may grow past the limit (writes past it fail with EFBIG; the signal that
  // would end the program is ignored): the save fails naming its work file, the SVG of the run
  // before stays, and nothing else is left. Once early, once within the last block.
  for (const std::uintmax_t limit : {std::uintmax_t{64} * 1024, size - 100}) {
    WriteBytes(output, "old");
    const CommandResult run =
        RunCommand("trap '' XFSZ; prlimit --fsize=" + std::to_string(limit) + " -- " + command);
    EXPECT_EQ(run.exitCode, 1) << limit;
    EXPECT_TRUE(run.err.starts_with("laytint-plot: cannot write '" + folder_.Path(""))) << run.err;
    EXPECT_TRUE(run.err.ends_with("': File too large\n")) << run.err;
    EXPECT_EQ(ReadBytes(output), "old");
    EXPECT_EQ(folder_.Names(), (Lines{"holes.ORV", "holes_FILE.svg", "sample.ORV"}));
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define LAYTINT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LAYTINT_ADDRESS_SANITIZER 1
#endif
#endif

// Runs `command` with its heap held to `bytes`: an allocation beyond fails (RLIMIT_DATA). The
// address sanitizer's shadow memory alone lies beyond any such limit; under it, its allocator
// refuses any one block above the limit instead.
std::string WithHeapLimit(std::uintmax_t bytes, const std::string& command) {
#ifdef LAYTINT_ADDRESS_SANITIZER
  return "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=" +
         std::to_string(bytes / (1024 * 1024)) + ":allocator_may_return_null=1\" " + command;
#else
  return "prlimit --data=" + std::to_string(bytes) + " -- " + command;
#endif
}

TEST_F(SvgOutputTest, LargeDrawingIsWrittenOutAsItIsDrawn) {
  // 60000 circles make an SVG of some 17 MB, twice the heap the program may have: the file is
  // written out as it is drawn, never held whole. (The program needs some 2 MB here.)
  WriteBytes(folder_.Path("holes.ORV"), DesignOfHoles(60000));
  constexpr std::uintmax_t kHeapLimit = std::uintmax_t{8} * 1024 * 1024;
  const std::string output = folder_.Path("holes.svg");
  const CommandResult run = RunCommand(
      WithHeapLimit(kHeapLimit, Quote(LAYTINT_PLOT_EXE) + " --outline --no-title -o " +
                                    Quote(output) + " " + Quote(folder_.Path("holes.ORV"))));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_GT(std::filesystem::file_size(output), 2 * kHeapLimit);
  EXPECT_EQ(XPathString(output, "count(//*[local-name()='path'])"), "60000");
}

// ---------------------------------------------------------------------------------------------
// What the SVG holds.

TEST_F(SvgOutputTest, TitleIsUtf8TextInACjkFont) {
  struct Case {
    const char* options;
    const char* caption;  // the text element's text as an XML reader gives it
  };
  for (const Case& c : {Case{"", "層 :FILE 　 面視：TOP VIEW 　サイズ： 100%  A4 横"},
                        Case{"--mirror --scale 2.5 --suffix \"a<b>&'c\\\"]]>表\"",
                             "層 :a<b>&'c\"]]>表 　 面視：BOTTOM VIEW 　サイズ： 250%  A4 横"}}) {
    SCOPED_TRACE(c.options);
    const std::string svg = PlotSample(std::string("--format svg ") + c.options, "out.svg");
    EXPECT_EQ(XPathString(svg, "count(//*[local-name()='text'])"), "1");
    EXPECT_EQ(XPathString(svg, "//*[local-name()='text']"), c.caption);
    EXPECT_NE(XPathString(svg, "//*[local-name()='text']/@font-family").find("CJK JP"),
              std::string::npos);
  }
  const std::string untitled = PlotSample("--format svg --no-title", "none.svg");
  EXPECT_EQ(XPathString(untitled, "count(//*[local-name()='text'])"), "0");
}

// The title holds the suffix as UTF-8 text: one of every length of sequence stays as it is, and
// the two characters that are UTF-8 but no XML character (U+FFFE, U+FFFF) become U+FFFD.
// Either way the file is well-formed XML.
TEST_F(SvgOutputTest, TitleOfAnyUtf8SuffixIsWellFormedXml) {
  struct Case {
    const char* name;
    const char* suffix;
    const char* shown;  // in the caption, as an XML reader gives it
  };
  for (const Case& c :
       {Case{"TwoBytes", "é", "é"}, Case{"ThreeBytes", "表", "表"}, Case{"FourBytes", "𝄞", "𝄞"},
        Case{"NonCharacterFFFE", "a\uFFFEb", "a\uFFFDb"},
        Case{"NonCharacterFFFF", "\uFFFF", "\uFFFD"}}) {
    SCOPED_TRACE(c.name);
    const std::string svg = PlotSample("--format svg --suffix " + Quote(c.suffix), "out.svg");
    const CommandResult lint = RunCommand("xmllint --noout " + Quote(svg));
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    EXPECT_EQ(lint.out + lint.err, "");
    EXPECT_EQ(XPathString(svg, "//*[local-name()='text']"),
              std::string("層 :") + c.shown + " 　 面視：TOP VIEW 　サイズ： 100%  A4 横");
  }
}

// A suffix that is no UTF-8 (Shift-JIS bytes from a terminal, say) cannot be the SVG title's
// text: refused, however the SVG is asked for, before anything is written.
TEST_F(SvgOutputTest, SuffixThatIsNoUtf8IsRefused) {
  const std::string suffix = "\x82\xA0";  // あ in Shift-JIS
  for (const std::string& options :
       {std::string("--format svg"), "-o " + Quote(folder_.Path("y.svg")),
        std::string("--format svg --pages per-layer --layers TOP1,BOT1")}) {
    SCOPED_TRACE(options);
    const CommandResult run = Plot("--suffix " + Quote(suffix) + " " + options + " " + Sample());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err,
              "laytint-plot: the suffix '\\x82\\xa0' is not UTF-8 text, which an SVG's title block "
              "holds; nothing written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder_.Names(), Lines{"sample.ORV"});
  }
}

TEST_F(SvgOutputTest, SeedReproducesTheDensityStars) {
  const auto plot = [&](const std::string& seed, const std::string& name) {
    return ReadBytes(PlotSample("--layers RATSB --density --seed " + seed, name));
  };
  const std::string first = plot("3", "1.svg");
  EXPECT_NE(first.find("<polygon "), std::string::npos);  // the sample has rats lines
  EXPECT_EQ(plot("3", "2.svg"), first);
  EXPECT_NE(plot("4", "3.svg"), first);
}

}  // namespace
}  // namespace laytint
