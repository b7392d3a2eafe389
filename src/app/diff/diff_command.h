#pragma once
// The command line of laytint-diff, gathered into the job that compares two designs.
#include <optional>
#include <string>

#include "app/diff_job.h"

namespace laytint::diffcli {

// Exit codes of laytint-diff, as diff(1)'s.
inline constexpr int kExitSame = 0;
inline constexpr int kExitChanged = 1;
inline constexpr int kExitTrouble = 2;  // bad arguments, a design unreadable, a refused request

// The report name that stands for standard output.
inline constexpr const char* kStandardOutputArgument = "-";

struct DiffCommand {
  DiffJob job;  // both designs as given
  std::string oldName;
  std::string newName;
  std::string jsonPath;  // empty: none; "-": standard output
  bool summaryOnly = false;
  bool list = false;   // the change list after the lines per layer
  bool quiet = false;  // no progress bar
};

// Parses argv. On --help, --version or an error it has printed what it has to and sets
// `exitCode` (0 for help and version, kExitTrouble for an error).
std::optional<DiffCommand> ParseDiffCommand(int argc, char** argv, int& exitCode);

}  // namespace laytint::diffcli
