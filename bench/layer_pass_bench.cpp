// Times one layer pass over a design file into a PDF content stream on a work file: what a
// save spends on each ticked layer.
//
//   layer_pass_bench DESIGN LAYER WORKFILE [REPEAT] [--outline]
//
// The design is loaded first (scan and net table, not timed); each timed pass opens the design
// afresh, as a save does, and writes the layer's operators to WORKFILE.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/load_design.h"
#include "draw/plot_options.h"
#include "bench_util.h"
#include "design/line_reader.h"
#include "pdf/content_stream.h"
#include "draw/page_setup.h"
#include "pdf/pdf_canvas.h"
#include "plot/plot_env.h"
#include "plot/plot_layer_pass.h"
#include "util/errors.h"
#include "util/owned_file.h"

int main(int argc, char** argv) {
  using namespace laytint;
  if (argc < 4) {
    std::fputs("usage: layer_pass_bench DESIGN LAYER WORKFILE [REPEAT] [--outline]\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  const std::string layer = argv[2];
  const std::string workFile = argv[3];
  int repeat = 1;
  bool outline = false;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--outline") == 0) {
      outline = true;
    } else {
      repeat = std::max(1, std::atoi(argv[i]));
    }
  }
  try {
    const DesignInUse design = LoadDesign(path);
    PlotOptions options;
    options.display = outline ? Display::Outline : Display::Solid;
    const PageSetup page = SetUpPage(design.extents, options.scale);

    double best = 0;
    unsigned long long bytes = 0;
    for (int i = 0; i < repeat; ++i) {
      const bench::Stopwatch watch;
      std::filesystem::remove(workFile);
      int error = 0;
      const std::unique_ptr<OwnedFile> file = OwnedFile::Create(workFile, workFile, error);
      if (!file) throw std::runtime_error("cannot create " + workFile);
      file->Keep();  // removed by the benchmark itself
      ContentStream stream(*file);
      PdfCanvas canvas(stream, page, CanvasStyle{options.scale, options.mirror, options.Solid()});
      canvas.BeginContent();
      PlotEnv env{canvas, options, design.netColours};
      LineReader reader(path);
      PlotLayerPass(layer, reader, env);
      stream.Close();
      const double seconds = watch.Seconds();
      if (i == 0 || seconds < best) best = seconds;
      bytes = stream.BytesWritten();
    }
    bench::Result("pass_seconds", best);
    bench::Result("content_bytes", static_cast<long long>(bytes));
    bench::Result("peak_rss_kib", static_cast<long long>(bench::PeakRssKiB()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "layer_pass_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
