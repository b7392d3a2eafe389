#pragma once
// Ctrl-C and SIGTERM during a save: the save stops at its next progress report and removes
// its work files, so an interrupted run leaves no partial PDF behind. A second signal ends the
// program at once.
#include "util/progress.h"

namespace laytint::cli {

void CatchInterrupts();
bool Interrupted();

// `progress`, plus a check that throws LaytintError once a signal has arrived.
ProgressFn Interruptible(ProgressFn progress);

}  // namespace laytint::cli
