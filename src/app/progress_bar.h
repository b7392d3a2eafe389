#pragma once
// A one-line progress bar on stderr for the command-line programs, drawn only on a terminal.
#include <cstdint>
#include <string>

#include "util/progress.h"

namespace laytint {

class ProgressBar {
 public:
  // `enabled` false: every call does nothing.
  explicit ProgressBar(bool enabled) : enabled_(enabled) {}
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // A ProgressFn that redraws the bar under `label` ("scan", "save", ...) for `name`.
  ProgressFn Phase(std::string label, std::string name);
  // Clears the bar's line, so that a message or the next bar starts on a clean line.
  void Finish();

 private:
  void Draw(std::uint64_t done, std::uint64_t total);

  bool enabled_;
  bool shown_ = false;
  int lastPercent_ = -1;
  std::string caption_;
};

}  // namespace laytint
