#pragma once
// The load-time scan: the design's extents and which layers carry LINE or ARC records.
#include <string>

#include "design/design_in_use.h"
#include "util/progress.h"

namespace laytint {

struct ScanResult {
  DesignExtents extents;
  LayerPresence presence;
};

// Reads `path` from the top to its first "#RATS" line. Throws LaytintError when the file
// cannot be opened or read. Memory does not depend on the file's size.
ScanResult ScanDesign(const std::string& path, const ProgressFn& progress = {});

}  // namespace laytint
