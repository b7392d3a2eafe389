// The program's one way to run work in parallel: ranges that run at once, stop those after a
// failure or a range that needs no more, report progress on the calling thread only, and are
// all joined before anything is returned or thrown.
#include "util/ranges_in_order.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace laytint {
namespace {

// Reports until stopped, at most `steps` times; whether it was stopped.
bool ReportUntilStopped(RangesInOrder& run, std::size_t range, int steps) {
  try {
    for (int i = 1; i <= steps; ++i) {
      run.Report(range, static_cast<std::uint64_t>(i));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  } catch (const RangesInOrder::Stop&) {
    return true;
  }
  return false;
}

TEST(RangesInOrderTest, RangeZeroRunsOnTheCallingThreadTheOthersOnTheirOwn) {
  RangesInOrder run(4, {}, 0);
  std::vector<std::thread::id> ids(4);
  const auto failures = run.Run([&](std::size_t r) { ids[r] = std::this_thread::get_id(); });
  EXPECT_EQ(failures, std::vector<std::exception_ptr>(4));
  EXPECT_EQ(ids[0], std::this_thread::get_id());
  for (std::size_t r = 1; r < 4; ++r) {
    EXPECT_NE(ids[r], std::this_thread::get_id());
    for (std::size_t other = 0; other < r; ++other) EXPECT_NE(ids[r], ids[other]);
  }
}

// A range that fails, or needs nothing after it, stops the later ranges; the earlier ones go
// on to their end, since they may end the work first.
TEST(RangesInOrderTest, AFailureOrAStopStopsOnlyTheRangesAfterIt) {
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "failure" : "stop after");
    RangesInOrder run(4, {}, 0);
    std::atomic<bool> markDone = false;
    std::vector<int> stopped(4, -1);
    const auto failures = run.Run([&](std::size_t r) {
      if (r == 2) {
        markDone = true;
        if (fails) throw std::runtime_error("range 2");
        run.StopAfter(2);
        return;
      }
      while (!markDone) std::this_thread::yield();
      stopped[r] = ReportUntilStopped(run, r, 50) ? 1 : 0;
    });
    EXPECT_EQ(stopped[0], 0);
    EXPECT_EQ(stopped[1], 0);
    EXPECT_EQ(stopped[3], 1);
    EXPECT_FALSE(failures[0] || failures[1] || failures[3]);
    EXPECT_EQ(static_cast<bool>(failures[2]), fails);
  }
}

// Progress goes only to the calling thread, as the sum of the ranges, never beyond the total
// and never backwards; what it throws stops every range and is thrown once all have ended.
TEST(RangesInOrderTest, ProgressOnTheCallingThreadAndWhatItThrowsStopsAll) {
  struct Cancelled {};
  std::vector<std::uint64_t> reports;
  std::atomic<int> ended = 0;
  const std::thread::id caller = std::this_thread::get_id();
  RangesInOrder run(3, [&](std::uint64_t done, std::uint64_t total) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    EXPECT_EQ(total, 100u);
    EXPECT_LE(done, total);
    if (!reports.empty()) {
      EXPECT_GE(done, reports.back());
    }
    reports.push_back(done);
    if (done >= 60) throw Cancelled{};
  }, 100);
  EXPECT_THROW(run.Run([&](std::size_t r) {
                 // Range 0 ends early; the caller reports while the others go on.
                 if (r > 0) ReportUntilStopped(run, r, 1000000);
                 ++ended;
               }),
               Cancelled);
  EXPECT_EQ(ended, 3);
  ASSERT_FALSE(reports.empty());
  EXPECT_GE(reports.back(), 60u);
}

}  // namespace
}  // namespace laytint
