#pragma once
// Choosing and loading the design file for the window: the open-file dialog of start-up and
// of a re-open, and a load that leaves the window usable when the file cannot be read.
#include <optional>
#include <string>

#include "app/window/platform.h"
#include "design/design_in_use.h"
#include "util/progress.h"

namespace laytint {

// Title "ファイルを選択", the one filter "ORVALFILE(*.ORV)", the folder of the program itself.
OpenFileRequest DesignFileRequest();

// The chosen path, or nothing when the operator cancels.
std::optional<std::string> ChooseDesignFile(FileDialog& files);

struct LoadedDesign {
  DesignInUse design;
  std::string error;  // empty when the design was read
};

// LoadDesign; when the file cannot be read, the design keeps its path (split as usual), has
// no presence marks and the default extents, keeps `previousNetColours`, and `error` says why.
LoadedDesign LoadDesignOrEmpty(const std::string& designPath,
                               const NetColourNumbers& previousNetColours,
                               const ProgressFn& progress = {});

}  // namespace laytint
