// laytint-plot: the headless front end. Gathers the choices from the command line, runs the
// core's save for every design and turns the outcome into messages and an exit code.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "app/cli/plot_command.h"
#include "app/design_info.h"
#include "app/interrupt.h"
#include "app/plot_job.h"
#include "app/progress_bar.h"
#include "draw/page_setup.h"
#include "util/errors.h"
#include "util/messages.h"

namespace {

using namespace laytint;
using namespace laytint::cli;

const char* StepLabel(JobStep step) {
  switch (step) {
    case JobStep::Load:
      return "scan";
    case JobStep::Density:
      return "density";
    case JobStep::Plot:
      break;
  }
  return "plot";
}

// `keyNoteShown`: the note that a key needs colours has been printed for a design before; it
// is about the options, not the design, and is printed once.
int PlotDesign(const std::string& path, const PlotCommand& command, ProgressBar& bar,
               bool& keyNoteShown) {
  PlotJob job = command.job;
  job.design = path;
  job.progress = Interruptible(bar.Phase("scan", path));
  if (command.info) {
    const JobDesign loaded = LoadJobDesign(job);
    bar.Finish();
    const DesignInUse& design = loaded.Design();
    const PageSetup page = SetUpPage(design.extents, job.options.DrawingScale());
    std::fputs(DescribeDesign(design, page).c_str(), stdout);
    return kExitWritten;
  }
  job.stepStarted = [&bar, &path](JobStep step) { bar.Phase(StepLabel(step), path); };
  const PlotOutcome outcome = RunPlotJob(job);
  bar.Finish();
  for (const std::string& message : outcome.messages) {
    std::fprintf(stderr, "laytint-plot: %s: %s\n", outcome.outputPath.c_str(), message.c_str());
  }
  if (outcome.keyWithoutColours && !keyNoteShown) {
    keyNoteShown = true;
    std::fprintf(stderr, "laytint-plot: %s: %s\n", outcome.outputPath.c_str(),
                 kMessageKeyWithoutColours);
  }
  return outcome.written ? kExitWritten : kExitBadArguments;
}

// Whatever went to standard output must have arrived: a full disk or a closed pipe there is
// a failure, not a success.
int CheckStandardOutput(int exitCode) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "laytint-plot: %s\n",
                 CannotWriteStandardOutputError(errno != 0 ? errno : EIO).what());
    return kExitFailed;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  FailWritesBeyondFileSizeLimit();
  int exitCode = kExitWritten;
  const std::optional<PlotCommand> command = ParsePlotCommand(argc, argv, exitCode);
  if (!command) return exitCode == kExitBadArguments ? exitCode : CheckStandardOutput(exitCode);

  CatchInterrupts();
  // A reader that goes away fails the save with a message (and its work files are removed)
  // instead of ending the program where it stands.
  if (command->job.outputDescriptor >= 0) std::signal(SIGPIPE, SIG_IGN);
  ProgressBar bar(!command->quiet && ::isatty(STDERR_FILENO) == 1);
  bool interruptReported = false;
  bool keyNoteShown = false;
  for (const std::string& path : command->designs) {
    if (Interrupted()) break;
    int result = kExitFailed;
    try {
      result = PlotDesign(path, *command, bar, keyNoteShown);
    } catch (const LaytintError& error) {
      bar.Finish();
      std::fprintf(stderr, "laytint-plot: %s\n", error.what());
      interruptReported = Interrupted();
      if (error.Kind() == ErrorKind::Refused) result = kExitBadArguments;
    } catch (const std::exception& error) {
      bar.Finish();
      std::fprintf(stderr, "laytint-plot: %s: %s\n", path.c_str(), error.what());
    }
    if (result != kExitWritten && exitCode == kExitWritten) exitCode = result;
  }
  // An interrupt that came after the last check of a save (or between two designs) still
  // ends the run as interrupted: the designs after it are not plotted.
  if (Interrupted()) {
    if (!interruptReported) std::fprintf(stderr, "laytint-plot: interrupted\n");
    exitCode = kExitFailed;
  }
  return CheckStandardOutput(exitCode);
}
