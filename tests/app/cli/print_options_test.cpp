// laytint-plot's options for prints people check: a page per layer with bookmarks, and
// compressed content streams. Every file is checked by real readers: qpdf (structure, outline,
// each page's content), pdfinfo (pages), pdftotext (the title on each page), pdftoppm (pixels).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/pdf_golden.h"

namespace laytint {
namespace {

using Lines = std::vector<std::string>;
using testing::CommandResult;
using testing::Plot;
using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

class PrintOptionsTest : public ::testing::Test {
 protected:
  PrintOptionsTest() {
    std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV",
                               folder_.Path("sample.ORV"));
  }

  // Saves the sample with `options` into `name`; the save must succeed without a word.
  std::string Save(const std::string& options, const std::string& name) {
    const std::string output = folder_.Path(name);
    const CommandResult run =
        Plot(options + " -o " + Quote(output) + " " + Quote(folder_.Path("sample.ORV")));
    EXPECT_EQ(run.exitCode, 0) << options << "\n" << run.err;
    EXPECT_EQ(run.err, "") << options;
    return output;
  }

  ScratchDir folder_;
};

// What a reader must show: `command`'s standard output, with empty standard error.
std::string ReaderSays(const std::string& command) {
  const CommandResult run = RunCommand(command);
  EXPECT_EQ(run.exitCode, 0) << command << "\n" << run.err;
  EXPECT_EQ(run.err, "") << command;
  return run.out;
}

int PageCount(const std::string& pdf) {
  std::smatch match;
  const std::string info = ReaderSays("pdfinfo " + Quote(pdf));
  return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

// The outline's titles in order, as qpdf reads them.
Lines Bookmarks(const std::string& pdf) {
  const std::string json = ReaderSays("qpdf --json --json-key=outlines " + Quote(pdf));
  Lines titles;
  const std::regex title("\"title\": \"([^\"]*)\"");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), title);
       it != std::sregex_iterator(); ++it) {
    titles.push_back((*it)[1]);
  }
  return titles;
}

// Each page's content stream as qpdf decodes it (compressed or not).
Lines PageContents(const std::string& pdf) {
  const std::string pages = ReaderSays("qpdf --show-pages " + Quote(pdf));
  Lines contents;
  const std::regex content("\\n    (\\d+) 0 R");
  for (auto it = std::sregex_iterator(pages.begin(), pages.end(), content);
       it != std::sregex_iterator(); ++it) {
    contents.push_back(ReaderSays("qpdf --show-object=" + (*it)[1].str() +
                                  " --filtered-stream-data " + Quote(pdf)));
  }
  return contents;
}

// The text of page `page` (from 1), as pdftotext reads it.
std::string PageText(const std::string& pdf, int page) {
  const std::string n = std::to_string(page);
  return ReaderSays("pdftotext -f " + n + " -l " + n + " " + Quote(pdf) + " -");
}

// Renders every page at a low resolution; the PNG files' bytes, page by page.
Lines Pixels(const std::string& pdf) {
  ReaderSays("pdftoppm -r 30 -png " + Quote(pdf) + " " + Quote(pdf + "-page"));
  Lines pngs;
  for (int page = 1; page <= PageCount(pdf); ++page) {
    const std::string png = pdf + "-page-" + std::to_string(page) + ".png";
    pngs.push_back(ReadBytes(png));
    std::filesystem::remove(png);
  }
  return pngs;
}

struct PrintCase {
  const char* name;
  std::string options;
  Lines pages;  // the pages' names (bookmarks, titles); empty: one page without outline
  bool compressed = false;
};

void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.options; }

const PrintCase kPrintCases[] = {
    {"per_layer", "--pages per-layer --layers TOP1,BOT1,OUTLB", {"TOP1", "BOT1"}},
    {"per_layer_density_on_rats",
     "--pages per-layer --layers TOP1,RATSB,OUTLB --density --seed 3",
     {"TOP1", "RATSB"}},
    {"per_layer_density_page",
     "--pages per-layer --layers SILK1A,TOP1 --density --seed 3",
     {"TOP1", "SILK1A", "density"}},
    {"per_layer_outline_only", "--pages per-layer --layers OUTLB", {"OUTLB"}},
    {"per_layer_compressed_japanese",
     "--pages per-layer --layers P角度A,TOP1,OUTLB --holes by-layer --mirror --compress",
     {"TOP1", "P角度A"},
     true},
    {"compressed_net_colours",
     "--compress --layers TOP1,BOT1,SILK1A,OUTLB --net-colours",
     {},
     true},
    {"compressed_all_layers_density",
     "--compress --layers TOP1,VDD1,GND1,BOT1,SILK1A,STOPUA,OUTLB,RATSB --density --seed 3 "
     "--outline",
     {},
     true},
    {"per_layer_ruler_key_compressed",
     "--pages per-layer --layers TOP1,BOT1,OUTLB --net-colours --legend --ruler --compress",
     {"TOP1", "BOT1"},
     true},
    {"single", "--pages single", {}},
};

class PrintOptions : public PrintOptionsTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintOptions, ReadersSeeThePagesBookmarksAndTitles) {
  const PrintCase& c = GetParam();
  const std::string pdf = Save("-q " + c.options, "out.PDF");
  testing::ExpectReadersAccept(pdf);
  const std::size_t pages = c.pages.empty() ? 1 : c.pages.size();
  EXPECT_EQ(PageCount(pdf), static_cast<int>(pages));
  EXPECT_EQ(Bookmarks(pdf), c.pages);
  for (std::size_t page = 0; page < c.pages.size(); ++page) {
    EXPECT_NE(PageText(pdf, static_cast<int>(page) + 1).find("層 :" + c.pages[page] + "\n"),
              std::string::npos)
        << "page " << page + 1;
  }
  const std::string bytes = ReadBytes(pdf);
  EXPECT_EQ(bytes.find("/Filter /FlateDecode") != std::string::npos, c.compressed);
  if (c.compressed) {
    // Compressed, the pages look exactly as they do uncompressed, and take less room.
    const std::string plainOptions = std::regex_replace(c.options, std::regex("--compress"), "");
    const std::string plain = Save("-q " + plainOptions, "plain.PDF");
    EXPECT_EQ(PageContents(pdf), PageContents(plain));
    EXPECT_TRUE(Pixels(pdf) == Pixels(plain)) << "renderings differ";
    EXPECT_LT(bytes.size() * 2, ReadBytes(plain).size());
  }
  if (c.pages.empty() && !c.compressed) {
    EXPECT_TRUE(bytes == ReadBytes(std::string(LAYTINT_TEST_DATA_DIR) + "/sample/default.PDF"));
  }
}

INSTANTIATE_TEST_SUITE_P(Sample, PrintOptions, ::testing::ValuesIn(kPrintCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The pages stack: each is drawn with the one mapping of the whole design, and is exactly the
// one-page plot of its layer framed by the outline, its title naming the layer. A page is not
// the plot of another layer (the comparison can fail).
TEST_F(PrintOptionsTest, EachPageIsThePlotOfItsLayerAlone) {
  struct Row {
    std::string options;  // shared by the plot of pages and the plots of one layer
    Lines layers;         // the per-layer pages, in drawing order
    std::string extra;    // what the page's one-layer plot adds to its layer and OUTLB
  };
  const Row rows[] = {
      {"--net-colours", {"TOP1", "BOT1", "SILK1A"}, ""},
      {"--outline --mirror --layer-colours --holes none --scale 2", {"VDD1", "STOPLB"}, ""},
      {"--density --seed 3", {"TOP1", "RATSB"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.options);
    std::string layers = "OUTLB";
    for (const std::string& layer : row.layers) layers += "," + layer;
    const Lines pages =
        PageContents(Save("-q --pages per-layer --layers " + layers + " " + row.options, "p.PDF"));
    ASSERT_EQ(pages.size(), row.layers.size());
    for (std::size_t i = 0; i < row.layers.size(); ++i) {
      const std::string& layer = row.layers[i];
      std::string alone = "-q --layers OUTLB," + layer + " --suffix " + layer + " " + row.options;
      // The density map is drawn on the RATSB page only.
      if (layer != "RATSB") alone = std::regex_replace(alone, std::regex(" --density"), "");
      const Lines one = PageContents(Save(alone, "one.PDF"));
      ASSERT_EQ(one.size(), 1u);
      EXPECT_TRUE(pages[i] == one[0]) << "page " << layer;
      EXPECT_FALSE(pages[(i + 1) % pages.size()] == one[0]) << "page after " << layer;
    }
  }
}

TEST_F(PrintOptionsTest, CompressIsRefusedForSvg) {
  const CommandResult run = Plot("--compress -o " + Quote(folder_.Path("out.svg")) + " " +
                                 Quote(folder_.Path("sample.ORV")));
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--compress"), std::string::npos) << run.err;
  EXPECT_EQ(folder_.Names(), Lines{"sample.ORV"});
}

// SVG holds one page: a page per layer is a file per layer, each the one-layer SVG plot.
TEST_F(PrintOptionsTest, SvgPerLayerWritesAFileForEachLayer) {
  const CommandResult run = Plot("-q --format svg --pages per-layer --layers TOP1,BOT1,OUTLB " +
                                 Quote(folder_.Path("sample.ORV")));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(folder_.Names(), (Lines{"sample.ORV", "sample_FILE_BOT1.svg", "sample_FILE_TOP1.svg"}));
  for (const char* layer : {"TOP1", "BOT1"}) {
    const std::string file = folder_.Path(std::string("sample_FILE_") + layer + ".svg");
    ReaderSays("xmllint --noout " + Quote(file));
    const std::string alone = folder_.Path("alone.svg");
    ASSERT_EQ(Plot(std::string("-q --layers OUTLB,") + layer + " --suffix " + layer + " -o " +
                   Quote(alone) + " " + Quote(folder_.Path("sample.ORV")))
                  .exitCode,
              0);
    EXPECT_TRUE(ReadBytes(file) == ReadBytes(alone)) << layer;
    std::filesystem::remove(alone);
  }
}

}  // namespace
}  // namespace laytint
