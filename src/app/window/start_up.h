#pragma once
// Start-up of the window program: the design path from the first argument or the open-file
// dialog, the design loaded, and PlotWindow shown.
#include <memory>
#include <optional>
#include <string>

#include "app/window/platform.h"
#include "app/window/plot_window.h"

namespace laytint {

// `firstArgument`: the program's first argument, used as the design path unchanged; empty or
// missing: the open-file dialog asks. Returns the shown window, or null when the operator
// cancelled the dialog (then nothing is shown). A design that cannot be read gives a message
// and a window that shows its path without marks.
std::unique_ptr<PlotWindow> StartUp(std::optional<std::string> firstArgument,
                                   WindowPlatform platform, PlotWindowOptions options = {});

}  // namespace laytint
