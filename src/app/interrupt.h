#pragma once
// Ctrl-C and SIGTERM during a command-line program's work: the work stops at its next
// progress report and a save removes its work files, so an interrupted run leaves no partial
// file behind. A second signal ends the program at once.
#include "util/progress.h"

namespace laytint {

void CatchInterrupts();
bool Interrupted();

// `progress`, plus a check that throws LaytintError once a signal has arrived.
ProgressFn Interruptible(ProgressFn progress);

}  // namespace laytint
