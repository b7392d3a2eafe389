// A save whose passes share one read of the design writes the very bytes of the save that
// reads the design once per pass, whatever the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/load_design.h"
#include "app/plot_job.h"
#include "design/line_reader.h"
#include "layers/layer_table.h"
#include "plot/feed_passes.h"
#include "plot/rats_density.h"
#include "support/pdf_golden.h"
#include "util/errors.h"

namespace laytint {
namespace {

using testing::Quote;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

const std::vector<std::string> kMixedLayers = {"TOP1",    "BOT1",    "GND1",  "REGISTA",
                                               "METALUA", "SILK1A",  "OUTLB", "RATSB"};
const std::vector<std::string> kAllLayers(kDrawingOrder.begin(), kDrawingOrder.end());

struct SaveCase {
  const char* name;
  PlotOptions options;
  bool compress = false;
};

PlotOptions Options(const std::vector<std::string>& layers, Display display = Display::Solid,
                    bool mirror = false, Colouring colouring = Colouring::Black,
                    HoleMarks holes = HoleMarks::All) {
  PlotOptions options;
  options.layers = InDrawingOrder(layers);
  options.display = display;
  options.mirror = mirror;
  options.colouring = colouring;
  options.holes = holes;
  return options;
}

const SaveCase kCases[] = {
    {"default", Options({"OUTLB"})},
    {"all layers, density",
     [] {
       PlotOptions o = Options(kAllLayers);
       o.densityMap = true;
       return o;
     }()},
    {"all layers outlined, mirrored, holes by layer",
     Options(kAllLayers, Display::Outline, true, Colouring::Black, HoleMarks::ByFirstLayer)},
    {"net colours, no holes, no check, scale 2",
     [] {
       PlotOptions o = Options(kMixedLayers, Display::Solid, false, Colouring::NetColours,
                               HoleMarks::None);
       o.metalMaskCheck = false;
       o.scale = 2;
       return o;
     }()},
    {"layer colours, holes by layer",
     Options(kMixedLayers, Display::Solid, false, Colouring::LayerColours,
             HoleMarks::ByFirstLayer)},
    {"net colours, mirrored, density",
     [] {
       PlotOptions o = Options(kAllLayers, Display::Solid, true, Colouring::NetColours);
       o.densityMap = true;
       return o;
     }()},
    {"net colours outlined, holes by layer from silk",
     Options({"SILK1A", "TOP1", "OUTLB"}, Display::Outline, false, Colouring::NetColours,
             HoleMarks::ByFirstLayer)},
    {"check crosses", Options({"BOT1", "METALUA", "METALLB", "OUTLB"})},
    {"wide single lines outlined",
     [] {
       PlotOptions o = Options(kMixedLayers, Display::Outline);
       o.singleLineWidthMm = 0.5;
       return o;
     }()},
    {"layer colours outlined, scale 2",
     [] {
       PlotOptions o = Options(kAllLayers, Display::Outline, false, Colouring::LayerColours,
                               HoleMarks::None);
       o.scale = 2;
       return o;
     }()},
    {"a page per layer, density, holes by layer",
     [] {
       PlotOptions o = Options(kAllLayers, Display::Solid, false, Colouring::NetColours,
                               HoleMarks::ByFirstLayer);
       o.densityMap = true;
       o.pages = Pages::PerLayer;
       return o;
     }()},
    {"a page per layer, keys placed clear of the drawing or on pages of their own, scale bars",
     [] {
       PlotOptions o = Options(kMixedLayers, Display::Solid, true, Colouring::NetColours);
       o.legend = true;
       o.ruler = true;
       o.scale = 2.5;
       o.pages = Pages::PerLayer;
       return o;
     }()},
    {"a page per layer compressed, density page of its own",
     [] {
       PlotOptions o = Options(kMixedLayers, Display::Outline, true, Colouring::LayerColours);
       std::erase(o.layers, "RATSB");
       o.densityMap = true;
       o.pages = Pages::PerLayer;
       return o;
     }(),
     true},
};

// The documents a job wrote, each a file's name and bytes, the files removed.
std::vector<std::pair<std::string, std::string>> TakeOutputs(const PlotOutcome& outcome) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (const std::string& path : outcome.outputPaths) {
    documents.emplace_back(std::filesystem::path(path).filename().string(), ReadBytes(path));
    std::filesystem::remove(path);
  }
  return documents;
}

// Not EXPECT_EQ on the documents: a difference would print megabytes.
void ExpectSameDocuments(const std::vector<std::pair<std::string, std::string>>& actual,
                         const std::vector<std::pair<std::string, std::string>>& expected,
                         const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const std::string& a = actual[i].second;
    const std::string& e = expected[i].second;
    EXPECT_EQ(actual[i].first, expected[i].first) << what;
    if (a == e) continue;
    std::size_t at = 0;
    while (at < a.size() && at < e.size() && a[at] == e[at]) ++at;
    ADD_FAILURE() << what << ": " << actual[i].first << " differs from byte " << at << " (sizes "
                  << a.size() << " and " << e.size() << "): in order \""
                  << e.substr(at > 80 ? at - 80 : 0, 160) << "\", here \""
                  << a.substr(at > 80 ? at - 80 : 0, 160) << "\"";
  }
}

const char* FormatName(OutputFormat format) {
  return format == OutputFormat::Svg ? " (SVG)" : format == OutputFormat::Html ? " (HTML)" : " (PDF)";
}

class OneReadSaveTest : public ::testing::Test {
 protected:
  // Saves `designPath` both ways under every case, as PDF and as SVG, and compares the
  // documents.
  void ExpectSameBytesEveryCase(const std::string& designPath) {
    const DesignInUse design = LoadDesign(designPath);
    const auto grid =
        std::make_shared<const DensityGrid>(ComputeRatsDensity(designPath, design.extents));
    const std::vector<std::string> before = Names();
    for (const OutputFormat format : {OutputFormat::Pdf, OutputFormat::Svg, OutputFormat::Html}) {
      for (const SaveCase& c : kCases) {
        // Only PDF is compressed; HTML is one page.
        if (format != OutputFormat::Pdf && c.compress) continue;
        if (format == OutputFormat::Html && c.options.pages == Pages::PerLayer) continue;
        SCOPED_TRACE(std::string(c.name) + FormatName(format));
        PlotJob inOrder;
        inOrder.design = designPath;
        inOrder.loaded = &design;
        inOrder.options = c.options;
        inOrder.format = format;
        inOrder.outputPath = folder_.Path(format == OutputFormat::Svg    ? "out.svg"
                                          : format == OutputFormat::Html ? "out.html"
                                                                         : "out.PDF");
        inOrder.density = grid;
        inOrder.seed = 5;
        inOrder.drawInOrder = true;
        inOrder.compress = c.compress;
        const auto expected = TakeOutputs(RunPlotJob(inOrder));
        ASSERT_GT(expected.front().second.size(), 1000u);
        EXPECT_EQ(Names(), before);  // no work file left

        std::uint64_t lastDone = 0;
        std::uint64_t reports = 0;
        PlotJob oneRead = inOrder;
        oneRead.drawInOrder = false;
        oneRead.progress = [&](std::uint64_t done, std::uint64_t total) {
          EXPECT_GE(done, lastDone);
          EXPECT_LE(done, total);
          lastDone = done;
          ++reports;
        };
        oneRead.threads = 1;
        ExpectSameDocuments(TakeOutputs(RunPlotJob(oneRead)), expected, "one read");
        EXPECT_GT(reports, 0u);
        EXPECT_EQ(Names(), before);
        // Spread over more threads than passes or cores: the same bytes again.
        PlotJob threaded = oneRead;
        threaded.threads = 3;
        threaded.progress = {};
        ExpectSameDocuments(TakeOutputs(RunPlotJob(threaded)), expected, "threaded");
        EXPECT_EQ(Names(), before);
      }
    }
  }

  std::vector<std::string> Names() const { return folder_.Names(); }

  ScratchDir folder_;
};

TEST_F(OneReadSaveTest, SampleBoardEveryOptionSameBytes) {
  const std::string path = folder_.Path("sample.ORV");
  std::filesystem::copy_file(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV", path);
  ExpectSameBytesEveryCase(path);
}

// The sample with records put first in the data section that make the passes hand on their
// colour and width in every way: a rectangle first in a layer's pass (filled in the colour
// the pass before left), a check cross first on METALUA, tracks of one width on two layers
// in a row and of another on the next, a net colour first on a layer.
TEST_F(OneReadSaveTest, PassesHandingOnColourAndWidthSameBytes) {
  std::string sample = ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV");
  const std::size_t data = sample.find("#DATA\r\n");
  ASSERT_NE(data, std::string::npos);
  const std::string first =
      "SOP 16 0 0 0 200 0 0 100000 100000 120000 130000\r\n"         // OUTLB rectangle
      "SOP 16 0 0 3 80000000 0 0 200000 100000 220000 130000\r\n"    // SILK1A, net 3
      "SOP 1 0 0 2 8000 0 0 300000 100000 320000 130000\r\n"         // BOT1, net 2
      "TMP 0 ffff0000\r\n"
      "PAD 1 1 2 0 400000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 0 3000 500 "
      "13171 2100 3400 0 0 0 80000000\r\n"                           // TOP1 only, no hole
      "LINE 1 0 0 1 80000000 3000 0 115000 115000 215000 115000\r\n"  // TOP1, 3000
      "LINE 1 0 0 1 8000 3000 0 115000 125000 215000 125000\r\n"      // BOT1, 3000
      "LINE 1 0 0 4 2 4000 0 115000 135000 215000 135000\r\n"         // GND1, 4000
      "LINE 16 0 0 0 20000000 3000 0 115000 145000 215000 145000\r\n"  // REGISTA
      "ARC 16 0 0 0 1 2000 0 100000 100000 110000 110000 120000 100000\r\n";  // RATSB
  sample.insert(data + 7, first);
  const std::string path = folder_.Path("handing-on.ORV");
  testing::WriteBytes(path, sample);
  ExpectSameBytesEveryCase(path);
}

// A file without "#RATS" that ends in a hole mark (drawn in black on the copper layers) and then
// records of other layers only: the layer colour comes back at the next record, whichever layer
// it is on, so a pass in layer colours must see those too.
TEST_F(OneReadSaveTest, EndsInOtherLayersRecordsWithoutRatsSameBytes) {
  std::string sample = ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV");
  sample.erase(sample.find("#RATS"));
  sample +=
      "SSS 0 0 124 2710 4e20 0 0 0 0 3e8 0 0 0 0\r\n"
      "LINE 16 0 0 0 200 3000 0 115000 145000 215000 145000\r\n"  // OUTLB
      "ARC 16 0 0 0 1 2000 0 100000 100000 110000 110000 120000 100000\r\n";  // RATSB
  const std::string path = folder_.Path("no-rats.ORV");
  testing::WriteBytes(path, sample);
  ExpectSameBytesEveryCase(path);
}

// The same ending in lines that no pass draws anything of: a VIA (on the passes that show no
// pads), a line of no kind a pass knows, an empty line. A pass in layer colours states its
// colour at those too, so the one read must hand them to it.
TEST_F(OneReadSaveTest, EndsInLinesNoPassDrawsWithoutRatsSameBytes) {
  std::string sample = ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV");
  sample.erase(sample.find("#RATS"));
  const std::string hole = "SSS 0 0 124 2710 4e20 0 0 0 0 3e8 0 0 0 0\r\n";
  const std::string via =
      "VIA 2 0 0 3 300000 230000 0 600 600 600 600 0 0 0 0 0 0 300 600 400 4352 500 900 0 0 0 "
      "80008000\r\n";
  for (const std::string& ending : {hole + via, hole + "@ORVAL\r\n", hole + "\r\n"}) {
    SCOPED_TRACE(ending);
    const std::string path = folder_.Path("no-rats.ORV");
    testing::WriteBytes(path, sample + ending);
    ExpectSameBytesEveryCase(path);
    std::filesystem::remove(path);
  }
}

// A generated board with every record kind (laytint-gen-design, built beside laytint-plot).
TEST_F(OneReadSaveTest, GeneratedBoardSameBytes) {
  const std::filesystem::path generator =
      std::filesystem::path(LAYTINT_PLOT_EXE).parent_path() / "tools" / "laytint-gen-design";
  if (!std::filesystem::exists(generator)) GTEST_SKIP() << "laytint-gen-design not built";
  const std::string path = folder_.Path("generated.ORV");
  const testing::CommandResult made =
      RunCommand(Quote(generator.string()) + " --size 256K --seed 3 -o " + Quote(path));
  ASSERT_EQ(made.exitCode, 0) << made.err;
  ExpectSameBytesEveryCase(path);
}

// ---- the file cut into ranges, each read on a thread of its own ---------------------------

// Options of few passes, so that a save with threads cuts the file into ranges: pads shown on
// a copper layer (they read the line before theirs), net colours, holes by layer.
const SaveCase kFewPassCases[] = {
    {"default", Options({"OUTLB"})},
    {"copper and outline, net colours, holes by layer",
     Options({"TOP1", "OUTLB"}, Display::Solid, false, Colouring::NetColours,
             HoleMarks::ByFirstLayer)},
    {"metal masks outlined, layer colours",
     Options({"METALUA", "METALLB"}, Display::Outline, true, Colouring::LayerColours)},
};

class RangedSaveTest : public OneReadSaveTest {
 protected:
  std::string Save(const DesignInUse& design, const PlotOptions& options, unsigned threads,
                   OutputFormat format = OutputFormat::Pdf) {
    const std::string out = folder_.Path("ranged.out");
    PlotJob job;
    job.design = design.path.designPath;
    job.loaded = &design;
    job.options = options;
    job.format = format;
    job.outputPath = out;
    job.threads = threads;
    RunPlotJob(job);
    std::string bytes = ReadBytes(out);
    std::filesystem::remove(out);
    return bytes;
  }

  // The sample with pads put first in its data section, each after a line whose field 2 gives
  // it a metal mask land (or not): a cut in such a line begins a range with a pad.
  std::string PadsDesign() {
    std::string sample = ReadBytes(std::string(LAYTINT_EXAMPLES_DIR) + "/sample.ORV");
    std::string pads;
    for (int i = 0; i < 200; ++i) {
      pads += i % 3 == 0 ? "TMP 0 ffff8000\r\n" : i % 3 == 1 ? "TMP 0 4000\r\n" : "TMP 0 0\r\n";
      pads += "PAD 1 1 " + std::to_string(i % 5) + " 0 " + std::to_string(400000 + 1000 * i) +
              " 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 0 3000 500 13171 2100 3400 "
              "0 0 0 80000000\r\n";
    }
    sample.insert(sample.find("#DATA\r\n") + 7, pads);
    // Records of every kind past "#RATS", which no pass takes: a range that begins there draws
    // nothing of them either.
    sample.insert(sample.find("#RATS\r\n") + 7,
                  "PAD 1 1 2 0 400000 300000 0 3000 3000 3000 3000 0 3150 3150 3150 3150 0 0 3000 "
                  "500 13171 2100 3400 0 0 0 80000000\r\nSSS 1 0 124 222e0 222e0 0 0 0 0 7d00 0 "
                  "7d0 a410 0\r\nSOP 1 0 0 0 200 10 0 100000 100000 200000 200000\r\n");
    return sample;
  }
};

// With 2 to 40 threads the cuts fall on nearly every line, inside and between the sections:
// every save writes the bytes of the single-threaded one.
TEST_F(RangedSaveTest, RangesCutAnywhereSameBytes) {
  const std::string path = folder_.Path("pads.ORV");
  testing::WriteBytes(path, PadsDesign());
  const DesignInUse design = LoadDesign(path);
  ASSERT_TRUE(design.sections.data.has_value());
  for (const OutputFormat format : {OutputFormat::Pdf, OutputFormat::Svg, OutputFormat::Html}) {
    for (const SaveCase& c : kFewPassCases) {
      SCOPED_TRACE(std::string(c.name) + FormatName(format));
      ASSERT_EQ(ShapeFeed(3, c.options.layers.size() + 1, 16000, design.sections).Ranges(), 3u);
      const std::string expected = Save(design, c.options, 1, format);
      for (unsigned threads = 2; threads <= 40; ++threads) {
        EXPECT_TRUE(Save(design, c.options, threads, format) == expected)
            << threads << " threads differ";
      }
    }
  }
}

// A design rewritten since it was loaded is read from the top. One changed behind the load's
// back (the sections no longer where the load found them, the file's stamp the same) is
// refused, as a file that changes while it is read is, and nothing is written.
TEST_F(RangedSaveTest, DesignChangedSinceTheLoad) {
  const std::string path = folder_.Path("board.ORV");
  const std::string original = PadsDesign();
  testing::WriteBytes(path, original);
  const DesignInUse loaded = LoadDesign(path);
  const PlotOptions options = kFewPassCases[1].options;

  // Rewritten: a comment block before "#DATA" moves every section past the cuts.
  std::string rewritten = original;
  rewritten.insert(rewritten.find("#DATA\r\n"), std::string(20000, ';') + "\r\n");
  testing::WriteBytes(path, rewritten);
  const DesignInUse fresh = LoadDesign(path);
  EXPECT_TRUE(Save(loaded, options, 4) == Save(fresh, options, 1));

  // The stamp of the file as it is, the sections of the file as it was.
  DesignInUse stale = loaded;
  stale.sections.file = fresh.sections.file;
  const std::vector<std::string> before = Names();
  try {
    Save(stale, options, 4);
    ADD_FAILURE() << "a save from stale sections succeeded";
  } catch (const LaytintError& error) {
    EXPECT_NE(std::string(error.what()).find("changed while it was read"), std::string::npos)
        << error.what();
  }
  EXPECT_EQ(Names(), before);
  // The stamp the load took, with its sections: the same save succeeds.
  DesignInUse freshCopy = fresh;
  EXPECT_TRUE(Save(freshCopy, options, 4) == Save(fresh, options, 1));
}

// A line too long for any record, deep in the file (written after the load, in a way its stamp
// does not show): every range count gives the message of the read from the top, with the
// file's own line number.
TEST_F(RangedSaveTest, LongLineNamedByItsLineNumber) {
  std::string design = PadsDesign();
  const std::string path = folder_.Path("long.ORV");
  testing::WriteBytes(path, design);
  DesignInUse loaded = LoadDesign(path);
  // Past the middle of the file, in a range of its own however it is cut in 2, 3 or 5.
  std::string filler;
  for (int i = 0; i < 250000; ++i) filler += "TMP 0 0\r\n";
  design.insert(design.find("#RATS"),
                filler + "LINE 1 " + std::string(LineReader::kMaxLineBytes, '7') + "\r\n");
  testing::WriteBytes(path, design);
  loaded.sections = {design.find("#DATA"), design.find("#RATS"), StampOf(path)};
  std::string expected;
  for (const unsigned threads : {1u, 2u, 3u, 5u}) {
    try {
      Save(loaded, kFewPassCases[0].options, threads);
      ADD_FAILURE() << threads << " threads: no error";
    } catch (const LaytintError& error) {
      if (threads == 1) expected = error.what();
      EXPECT_EQ(error.what(), expected) << threads << " threads";
    }
  }
  EXPECT_NE(expected.find(" line 250"), std::string::npos) << expected;
}

}  // namespace
}  // namespace laytint
