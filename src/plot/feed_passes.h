#pragma once
// One read of the design feeding many passes, each drawing on a canvas of its own (a segment):
// on the calling thread, or spread over threads in one of two ways.
// - Many passes: they are split into as many groups as there are threads, each group on a
//   thread of its own reading every line in order through the one open file.
// - Few passes: the file is cut into ranges, one for each thread, and every pass is made once
//   for each range, on a segment of its own. Each thread reads its range and feeds its own
//   copies of the passes, started in the state the lines before leave a pass in (known from the
//   load, and checked against what the range before ends in). The segments of one pass follow
//   each other in file order.
// Either way every pass draws exactly what it draws alone, and the bytes do not depend on the
// number of threads. The threads are those of RangesInOrder (util/ranges_in_order.h).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_source.h"
#include "draw/canvas.h"
#include "draw/plot_options.h"
#include "layers/colour_palette.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"
#include "util/progress.h"

namespace laytint {

// A pass and the canvas it draws on (its own: no two passes share one).
struct FedPass {
  LayerPass* layer = nullptr;  // one of the two
  HolePass* hole = nullptr;
  Canvas* canvas = nullptr;
  std::size_t range = 0;  // the range of the file it is fed (see FeedShape)
};

// How FeedPasses spreads its work over threads.
struct FeedShape {
  unsigned groups = 1;  // threads, each feeding its group of the passes every line
  // Where the ranges after the first begin (byte offsets; each range takes the lines that begin
  // in it). Every pass is made once for each range, given the range's RangeStart.
  std::vector<std::uint64_t> cuts;

  std::size_t Ranges() const { return cuts.size() + 1; }
  // How the copy of a pass that reads range `range` starts.
  PassStart RangeStart(std::size_t range, const SectionOffsets& sections) const;
};

// The shape for `passes` passes over a design of `fileSize` bytes whose sections lie at
// `sections`, on `requested` threads (0: its own choice, as many as cores). In groups when there
// are at least two passes for each thread; else in ranges, where the load saw the sections: of
// its own choice each of 2 MiB at least (a small design, or a single core, takes one thread),
// asked for whatever the design's size (as tests do).
FeedShape ShapeFeed(unsigned requested, std::size_t passes, std::uint64_t fileSize,
                    const SectionOffsets& sections);

// Reads `source` once, up to the line where the last pass is done, feeding every line to every
// pass (of its range) that is not done yet. `passes` are in drawing order, the copies of a pass
// for the ranges of `shape` one after another. A record that any pass leaves out (see
// LeftOutTally) counts once in `leftOut`, which the passes' canvases count into afterwards.
// `progress` is called on the calling thread as the reading goes on; what it throws stops the
// workers and reaches the caller. Throws
// LaytintError when the file does not hold what the load found in it, or was written while it
// was read.
void FeedPasses(const DesignSource& source, const std::vector<FedPass>& passes,
                LeftOutTally& leftOut, const ProgressFn& progress, const FeedShape& shape = {});

// Told around each record a pass of FeedRecordByRecord is fed: what the pass draws between the
// two calls, on its canvas, is that record's drawing (nothing, for a line the pass skips).
class RecordHook {
 public:
  virtual ~RecordHook() = default;
  // Pass `pass` (its place among those fed) is about to be fed a line.
  virtual void BeginRecord(std::size_t pass) = 0;
  // It has drawn what it draws of `line`, the design's line numbered `lineNumber`.
  virtual void EndRecord(std::size_t pass, std::string_view line, std::uint64_t lineNumber) = 0;
};

// A pass drawn record by record: a layer's (by its name) or, with no name, the holes'.
struct RecordPassRequest {
  std::string_view layer;
  Canvas* canvas = nullptr;  // the pass's own
};

// Reads `source` once, on the calling thread, up to the line where the last pass is done,
// feeding every line to each pass that draws from it, drawn as `options` and `netColours` say,
// and tells `hook` around each record a pass is fed. A record some pass leaves out counts once in
// `leftOut`, which the canvases count into afterwards. `progress` is called now and then; what it
// throws stops the reading. Throws LaytintError when the design cannot be read, or was written
// while it was read.
void FeedRecordByRecord(const DesignSource& source, const PlotOptions& options,
                        const NetColourNumbers& netColours,
                        std::span<const RecordPassRequest> passes, RecordHook& hook,
                        LeftOutTally& leftOut, const ProgressFn& progress);

}  // namespace laytint
