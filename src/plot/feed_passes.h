#pragma once
// One read of the design feeding many passes, each drawing on a canvas of its own (a segment):
// on the calling thread, or spread over threads. The passes are split into as many groups as
// there are threads: the calling thread feeds one as it reads, each worker thread another from
// batches of the lines read. Each group takes every line in order, so every pass draws exactly
// what it draws alone, and the bytes do not depend on the number of threads.
#include <cstdint>
#include <vector>

#include "design/design_source.h"
#include "draw/canvas.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "util/progress.h"

namespace laytint {

// A pass and the canvas it draws on (its own: no two passes share one).
struct FedPass {
  LayerPass* layer = nullptr;  // one of the two
  HolePass* hole = nullptr;
  Canvas* canvas = nullptr;
};

// Reads `source` once, up to the line where the last pass is done, feeding every line to every
// pass that is not done yet. A record that any pass leaves out (see LeftOutTally) counts once in
// `leftOut`. `progress` is called on the calling thread as the reading goes on; what it throws
// stops the workers and reaches the caller. `threads` 0: as many as the machine has cores when
// there are at least two passes for each, else one; more than one asks for them whatever the
// passes (as tests do).
void FeedPasses(const DesignSource& source, const std::vector<FedPass>& passes,
                LeftOutTally& leftOut, const ProgressFn& progress, unsigned threads = 0);

// The threads FeedPasses uses for `requested` (0: its own choice) and `passes` passes.
unsigned PassThreads(unsigned requested, std::size_t passes);

}  // namespace laytint
