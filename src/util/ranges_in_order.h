#pragma once
// Work cut into ranges that run at once, one thread each, whose results the caller then puts
// together in order: the one way this program runs work in parallel.
//
// - Range 0 runs on the calling thread, every other range on a thread of its own.
// - A range that fails, or that finds the ranges after it are not needed (StopAfter), stops
//   those after it; the ranges before it go on, since they may still end the work first.
// - Progress: each range notes how far it is (Report); only the calling thread calls the
//   progress function, with the sum of all ranges, from within range 0 and then, once range 0
//   is done, at a steady pace until the others are. What the progress function throws (an
//   interrupt) stops every range and is thrown on by Run.
// - Ownership: each range owns its own state (the caller keeps one struct per range, indexed by
//   the range, and reads it only after Run has returned); RangesInOrder owns the threads and
//   joins them all before Run returns, whatever happens.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

#include "util/progress.h"

namespace laytint {

class RangesInOrder {
 public:
  // `count` ranges; `progress` (may be empty) is given the bytes done of `total`.
  RangesInOrder(std::size_t count, ProgressFn progress, std::uint64_t total);
  RangesInOrder(const RangesInOrder&) = delete;
  RangesInOrder& operator=(const RangesInOrder&) = delete;

  std::size_t Count() const { return done_.size(); }

  // Runs `work(range)` for every range and joins them. Returns what each range threw (null
  // for none; a range that was stopped and returned, or threw Stop, has none). Throws what
  // the progress function threw, after every range has ended.
  std::vector<std::exception_ptr> Run(const std::function<void(std::size_t range)>& work);

  // Called from within `range`: notes `done` bytes; on the calling thread also reports the
  // progress. Throws Stop when the range is to stop.
  void Report(std::size_t range, std::uint64_t done);
  // The ranges after `range` are not needed.
  void StopAfter(std::size_t range) { StopFrom(range + 1); }
  bool Stopped(std::size_t range) const {
    return range >= stopFrom_.load(std::memory_order_relaxed);
  }

  // Thrown by Report in a range that is to stop; Run takes it for no failure.
  struct Stop {};

 private:
  void StopFrom(std::size_t range);
  void CallProgress();
  void Guarded(std::size_t range, const std::function<void(std::size_t)>& work,
               std::vector<std::exception_ptr>& failures);

  const ProgressFn progress_;
  const std::uint64_t total_;
  std::vector<std::atomic<std::uint64_t>> done_;
  std::atomic<std::size_t> stopFrom_{std::numeric_limits<std::size_t>::max()};
  std::exception_ptr cancel_;  // what the progress function threw
  std::mutex mutex_;
  std::condition_variable ended_;
  std::size_t running_ = 0;
};

}  // namespace laytint
