#pragma once
// Ctrl-C and SIGTERM during a command-line program's work: the work stops at its next
// progress report and a save removes its work files, so an interrupted run leaves no partial
// file behind. A second signal ends the program at once.
#include "util/progress.h"

namespace laytint {

void CatchInterrupts();

// A file-size limit (ulimit -f) reached by a write: the write fails with EFBIG, as on a full
// disk, and the save fails naming the file and removes its work files, instead of the signal
// (SIGXFSZ) ending the program with its work files left behind. Every program sets it first.
void FailWritesBeyondFileSizeLimit();
bool Interrupted();

// `progress`, plus a check that throws LaytintError once a signal has arrived.
ProgressFn Interruptible(ProgressFn progress);

}  // namespace laytint
