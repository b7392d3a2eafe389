#pragma once
// Long loops over the design file report how far they are every 1001 lines, where the
// window processes its pending events. `done` and `total` are bytes of the file at hand.
#include <cstdint>
#include <functional>
#include <utility>

namespace laytint {

using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Lines read between two reports: the counter runs to 1000, then resets and yields.
inline constexpr int kLinesPerYield = 1001;

// A progress function that remembers its last report, so that work that reports no bytes of
// its own (copying a finished document) can report it again and be cancelled by what it throws.
class RepeatableProgress {
 public:
  explicit RepeatableProgress(ProgressFn report) : report_(std::move(report)) {}
  RepeatableProgress(const RepeatableProgress&) = delete;
  RepeatableProgress& operator=(const RepeatableProgress&) = delete;

  // Reports and remembers; empty when there is no one to report to. Lives as long as this.
  const ProgressFn& Fn() const { return fn_; }
  // The last report again (nothing before the first).
  void Again() const {
    if (report_) report_(done_, total_);
  }
  std::function<void()> AgainFn() const {
    return [this] { Again(); };
  }

 private:
  ProgressFn report_;
  std::uint64_t done_ = 0;
  std::uint64_t total_ = 0;
  ProgressFn fn_ = report_ ? ProgressFn([this](std::uint64_t done, std::uint64_t total) {
    done_ = done;
    total_ = total;
    report_(done, total);
  })
                           : ProgressFn();
};

}  // namespace laytint
