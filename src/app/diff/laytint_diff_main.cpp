// laytint-diff: compares two revisions of a design. Gathers the choices from the command line,
// runs the core's comparison and turns the outcome into a summary and an exit status as
// diff(1)'s: 0 no drawing changed, 1 changes found, 2 trouble.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "app/diff/diff_command.h"
#include "app/diff_job.h"
#include "app/interrupt.h"
#include "app/progress_bar.h"
#include "diff/diff_report.h"
#include "util/errors.h"
#include "util/messages.h"

namespace {

using namespace laytint;
using namespace laytint::diffcli;

int Compare(const DiffCommand& command) {
  DiffJob job = command.job;
  if (command.jsonPath != kStandardOutputArgument) job.reportPath = command.jsonPath;
  ProgressBar bar(!command.quiet && ::isatty(STDERR_FILENO) == 1);
  job.progress = Interruptible(bar.Phase("compare", command.newName));
  const DiffOutcome outcome = RunDiffJob(job);
  bar.Finish();
  for (const std::string& message : outcome.messages) {
    std::fprintf(
        stderr, "laytint-diff: %s: %s\n",
        outcome.outputPaths.empty() ? command.newName.c_str() : outcome.outputPaths.front().c_str(),
        message.c_str());
  }
  if (!outcome.outputPaths.empty()) {
    std::fprintf(stderr, "laytint-diff: %s\n", DrawingWrittenMessage(outcome.outputPaths).c_str());
  }
  const DiffSummary summary = SummaryOf(outcome);
  if (command.jsonPath == kStandardOutputArgument) {
    std::fputs(DiffJson(summary).c_str(), stdout);
  } else {
    if (command.job.alignment == DiffAlignment::Outline) {
      std::printf("offset %s mm, %s mm\n", OffsetMm(outcome.offset.dx).c_str(),
                  OffsetMm(outcome.offset.dy).c_str());
    }
    std::fputs(DiffStatText(summary, command.list).c_str(), stdout);
  }
  return outcome.Identical() ? kExitSame : kExitChanged;
}

// Whatever went to standard output must have arrived: a full disk or a closed pipe there is
// trouble, not an answer.
int CheckStandardOutput(int exitCode) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "laytint-diff: %s\n",
                 CannotWriteStandardOutputError(errno != 0 ? errno : EIO).what());
    return kExitTrouble;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  FailWritesBeyondFileSizeLimit();
  int exitCode = kExitSame;
  const std::optional<DiffCommand> command = ParseDiffCommand(argc, argv, exitCode);
  if (!command) return exitCode == kExitTrouble ? exitCode : CheckStandardOutput(exitCode);
  // Ctrl-C stops the comparison at its next progress report; a drawing being saved leaves
  // nothing behind.
  CatchInterrupts();
  // A reader of the summary that goes away is told of as trouble with standard output, as
  // laytint-plot tells it, instead of ending the program where it stands.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    exitCode = Compare(*command);
  } catch (const LaytintError& error) {
    std::fprintf(stderr, "laytint-diff: %s\n", error.what());
    return kExitTrouble;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "laytint-diff: %s\n",
                 ComparisonOutOfMemoryError(command->oldName, command->newName, false).what());
    return kExitTrouble;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "laytint-diff: %s\n", error.what());
    return kExitTrouble;
  }
  return CheckStandardOutput(exitCode);
}
