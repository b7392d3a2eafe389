// Times the load-time scan of one design file and prints what it found, so that a generated
// design can be checked for plausible extents and layer marks.
//
//   scan_bench DESIGN [REPEAT]     the best of REPEAT scans (default 1)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "bench_util.h"
#include "design/scan_design.h"
#include "layers/layer_table.h"
#include "util/errors.h"

int main(int argc, char** argv) {
  using namespace laytint;
  if (argc < 2) {
    std::fputs("usage: scan_bench DESIGN [REPEAT]\n", stderr);
    return 2;
  }
  const std::string path = argv[1];
  const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  try {
    double best = 0;
    ScanResult result;
    for (int i = 0; i < repeat; ++i) {
      const bench::Stopwatch watch;
      result = ScanDesign(path);
      const double seconds = watch.Seconds();
      if (i == 0 || seconds < best) best = seconds;
    }
    bench::Result("scan_seconds", best);
    bench::Result("min_x", result.extents.minX);
    bench::Result("max_x", result.extents.maxX);
    bench::Result("min_y", result.extents.minY);
    bench::Result("max_y", result.extents.maxY);
    std::string present;
    for (const LayerEntry& row : LayerTable()) {
      if (result.presence.IsSet(row.number)) {
        if (!present.empty()) present += ',';
        present += row.identifier;
      }
    }
    bench::Result("present", present);
    bench::Result("unknown_marked", static_cast<long long>(result.presence.IsSet(65)));
    bench::Result("peak_rss_kib", static_cast<long long>(bench::PeakRssKiB()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scan_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
