#include "util/ranges_in_order.h"

#include <algorithm>
#include <thread>

namespace laytint {

namespace {

// How often the calling thread, through with range 0, reports while the others go on: the
// window's bar moves and an interrupt is honoured within this.
constexpr std::chrono::milliseconds kWaitReport{50};

}  // namespace

RangesInOrder::RangesInOrder(std::size_t count, ProgressFn progress, std::uint64_t total)
    : progress_(std::move(progress)), total_(total), done_(std::max<std::size_t>(count, 1)) {}

void RangesInOrder::StopFrom(std::size_t range) {
  std::size_t current = stopFrom_.load();
  while (range < current && !stopFrom_.compare_exchange_weak(current, range)) {
  }
}

void RangesInOrder::CallProgress() {
  if (!progress_ || cancel_) return;
  std::uint64_t done = 0;
  for (const std::atomic<std::uint64_t>& range : done_) {
    done += range.load(std::memory_order_relaxed);
  }
  try {
    progress_(std::min(done, total_), total_);
  } catch (...) {
    cancel_ = std::current_exception();
    StopFrom(0);
  }
}

void RangesInOrder::Report(std::size_t range, std::uint64_t done) {
  done_[range].store(done, std::memory_order_relaxed);
  if (range == 0) CallProgress();
  if (Stopped(range)) throw Stop{};
}

void RangesInOrder::Guarded(std::size_t range, const std::function<void(std::size_t)>& work,
                            std::vector<std::exception_ptr>& failures) {
  try {
    work(range);
  } catch (const Stop&) {
  } catch (...) {
    failures[range] = std::current_exception();
    StopAfter(range);
  }
  {
    const std::lock_guard lock(mutex_);
    --running_;
  }
  ended_.notify_all();
}

std::vector<std::exception_ptr> RangesInOrder::Run(
    const std::function<void(std::size_t)>& work) {
  const std::size_t count = done_.size();
  std::vector<std::exception_ptr> failures(count);
  running_ = count;
  {
    std::vector<std::jthread> threads;
    try {
      for (std::size_t r = 1; r < count; ++r) {
        threads.emplace_back([&, r] { Guarded(r, work, failures); });
      }
    } catch (...) {
      // No thread for a range: the ones started stop, and are joined as `threads` goes.
      StopFrom(0);
      const std::lock_guard lock(mutex_);
      running_ -= count - 1 - threads.size();
      failures[0] = std::current_exception();
    }
    if (!failures[0]) {
      Guarded(0, work, failures);
    } else {
      const std::lock_guard lock(mutex_);
      --running_;
    }
    // The others may take longer: the reports go on, and an interrupt is honoured.
    std::unique_lock lock(mutex_);
    while (running_ > 0) {
      if (ended_.wait_for(lock, kWaitReport, [&] { return running_ == 0; })) break;
      lock.unlock();
      CallProgress();
      lock.lock();
    }
  }
  if (cancel_) std::rethrow_exception(cancel_);
  return failures;
}

}  // namespace laytint
