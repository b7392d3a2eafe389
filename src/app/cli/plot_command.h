#pragma once
// The command line of laytint-plot, gathered into the choices a plot works from.
#include <optional>
#include <string>
#include <vector>

#include "app/plot_job.h"
#include "draw/plot_options.h"

namespace laytint::cli {

// Exit codes of laytint-plot.
inline constexpr int kExitWritten = 0;
inline constexpr int kExitFailed = 1;  // a design unreadable or an output not writable
inline constexpr int kExitBadArguments = 2;

// The output name that stands for standard output.
inline constexpr const char* kStandardOutputArgument = "-";

struct PlotCommand {
  std::vector<std::string> designs;  // as given: no clean-up, no cut at ","
  // The job for each design, all but its design filled in (its descriptor is standard
  // output's for "-o -"; its output path, empty: next to the design).
  PlotJob job;
  bool info = false;
  bool quiet = false;
};

// Parses argv. On --help, --version or an error it has printed what it has to and sets
// `exitCode` (0 for help and version, kExitBadArguments for an error).
std::optional<PlotCommand> ParsePlotCommand(int argc, char** argv, int& exitCode);

}  // namespace laytint::cli
