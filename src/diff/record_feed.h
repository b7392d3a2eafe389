#pragma once
// One read of a design feeding passes whose drawing is taken record by record: each line is fed
// to every pass that is not done, on a canvas of its own, between the canvas's BeginRecord and
// EndRecord.
#include <cstdint>
#include <functional>
#include <span>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "diff/element_canvas.h"
#include "plot/plot_holes.h"
#include "plot/plot_layer_pass.h"

namespace laytint {

struct RecordPass {
  LayerPass* layer = nullptr;  // one of the two
  HolePass* hole = nullptr;
  ElementCanvas* canvas = nullptr;  // the one the pass draws on
  std::uint32_t pass = 0;           // what EndRecord is told
};

// Reads `source` (the file of `design`, open) up to the line where the last pass is done.
// `bytesRead` (may be empty) is called now and then with the bytes read so far; what it throws
// stops the reading. Throws LaytintError when the design cannot be read, or was written while
// it was read.
void FeedRecords(const DesignInUse& design, const DesignSource& source,
                 std::span<const RecordPass> passes,
                 const std::function<void(std::uint64_t)>& bytesRead = {});

}  // namespace laytint
