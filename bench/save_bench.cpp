// Times a whole save of a design file, as `laytint-plot` runs it: load (scan and net table),
// the rats density grid when asked for, then SavePdf with the layer passes, the hole pass, the
// density map and the title block.
//
//   save_bench DESIGN OUTPUT.PDF [--layers all|LIST] [--holes none|all|by-layer] [--density]
//              [--outline] [--seed N]
//
// LIST is comma-separated; the default is a save right after start-up (OUTLB, solid display,
// holes, title block). `save_bench --list-layers` prints every layer a window box selects,
// comma-separated, in the drawing order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>
#include <memory>

#include "app/load_design.h"
#include "app/plot_job.h"
#include "layers/layer_table.h"
#include "bench_util.h"
#include "plot/rats_density.h"
#include "util/errors.h"

int main(int argc, char** argv) {
  using namespace laytint;
  if (argc == 2 && std::string_view(argv[1]) == "--list-layers") {
    std::string list;
    for (std::string_view id : kDrawingOrder) {
      if (!list.empty()) list += ',';
      list += id;
    }
    std::puts(list.c_str());
    return 0;
  }
  if (argc < 3) {
    std::fputs(
        "usage: save_bench DESIGN OUTPUT.PDF [--layers all|LIST] [--holes none|all|by-layer]\n"
        "                  [--density] [--outline] [--seed N]\n",
        stderr);
    return 2;
  }
  const std::string path = argv[1];
  const std::string output = argv[2];
  PlotOptions options;
  std::vector<std::string> chosen{"OUTLB"};
  bool density = false;
  std::uint64_t seed = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--layers" && hasValue) {
      const std::string_view list = argv[++i];
      chosen.clear();
      if (list == "all") {
        for (std::string_view id : kDrawingOrder) chosen.emplace_back(id);
      } else {
        std::size_t start = 0;
        while (start <= list.size()) {
          const std::size_t comma = std::min(list.find(',', start), list.size());
          if (comma > start) chosen.emplace_back(list.substr(start, comma - start));
          start = comma + 1;
        }
      }
    } else if (arg == "--holes" && hasValue) {
      const std::string_view mode = argv[++i];
      options.holes = mode == "all"        ? HoleMarks::All
                      : mode == "by-layer" ? HoleMarks::ByFirstLayer
                                           : HoleMarks::None;
    } else if (arg == "--density") {
      density = true;
    } else if (arg == "--outline") {
      options.display = Display::Outline;
    } else if (arg == "--seed" && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      std::fprintf(stderr, "save_bench: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  try {
    const bench::Stopwatch total;
    const DesignInUse design = LoadDesign(path);
    const double loadSeconds = total.Seconds();

    options.layers = InDrawingOrder(chosen);
    options.densityMap = density;
    PlotJob job;
    job.design = path;
    job.loaded = &design;
    job.options = options;
    job.outputPath = output;
    job.seed = seed;
    double densitySeconds = 0;
    if (density) {
      const bench::Stopwatch watch;
      job.density = std::make_shared<const DensityGrid>(ComputeRatsDensity(path, design.extents));
      densitySeconds = watch.Seconds();
    }
    const bench::Stopwatch watch;
    const PlotOutcome outcome = RunPlotJob(job);
    const double saveSeconds = watch.Seconds();
    for (const std::string& message : outcome.messages) {
      std::fprintf(stderr, "save_bench: %s\n", message.c_str());
    }
    if (!outcome.written) return 1;
    bench::Result("load_seconds", loadSeconds);
    bench::Result("density_seconds", densitySeconds);
    bench::Result("save_seconds", saveSeconds);
    bench::Result("total_seconds", total.Seconds());
    bench::Result("layers", static_cast<long long>(options.layers.size()));
    bench::Result("peak_rss_kib", static_cast<long long>(bench::PeakRssKiB()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "save_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
