#pragma once
// One read of a design feeding passes whose drawing is taken record by record: each record a
// pass draws from is drawn on the pass's canvas between the canvas's BeginRecord and EndRecord,
// which is told the record's net.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "design/design_in_use.h"
#include "design/design_source.h"
#include "diff/element_canvas.h"

namespace laytint {

// A layer's pass (by the layer's name) or, with no name, the holes' pass, drawn as the
// comparison draws (ComparedDrawing).
struct RecordPass {
  std::string_view layer;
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
