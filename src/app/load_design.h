#pragma once
// The selection sequence that start-up and every re-open run for a design path: split it,
// scan the file, read its net configuration.
#include <string>

#include "design/design_in_use.h"
#include "util/progress.h"

namespace laytint {

// Reads `source` (a file, or bytes in memory). `previousNetColours`: the list of the design used before, kept when this file has no
// "#NETCFG" section. Throws LaytintError when the file cannot be opened or read.
DesignInUse LoadDesign(const DesignSource& source, const NetColourNumbers& previousNetColours = {},
                       const ProgressFn& progress = {});

}  // namespace laytint
