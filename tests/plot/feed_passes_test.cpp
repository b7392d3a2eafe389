#include "plot/feed_passes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <thread>

namespace laytint {
namespace {

// How the feed spreads a save: groups for many passes, ranges for few (only where the load saw
// the sections), one thread for a small design unless threads are asked for.
TEST(FeedShapeTest, GroupsRangesOrOneThread) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const SectionOffsets seen{100, 5000, std::nullopt};
  const SectionOffsets unseen{};
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  struct Row {
    unsigned requested;
    std::size_t passes;
    std::uint64_t size;
    const SectionOffsets& sections;
    unsigned groups;
    std::size_t ranges;
  };
  const Row rows[] = {
      {1, 2, 200 * kMiB, seen, 1, 1},
      {3, 2, 1000, seen, 1, 3},
      {3, 6, 1000, seen, 3, 1},
      {3, 2, 1000, unseen, 2, 1},
      {0, 2, kMiB, seen, 1, 1},
      {0, 2, 200 * kMiB, unseen, 1, 1},
      {0, 2, 200 * kMiB, seen, 1, cores},
      {0, 2, 5 * kMiB, seen, 1, std::min(cores, 2u)},
      {0, 2 * cores, 200 * kMiB, seen, cores, 1},
  };
  for (const Row& row : rows) {
    const FeedShape shape = ShapeFeed(row.requested, row.passes, row.size, row.sections);
    EXPECT_EQ(shape.groups, row.groups) << row.requested << " threads, " << row.passes << " passes";
    EXPECT_EQ(shape.Ranges(), row.ranges)
        << row.requested << " threads, " << row.passes << " passes";
    // The cuts split the file evenly, in order.
    for (std::size_t r = 1; r < shape.Ranges(); ++r) {
      EXPECT_EQ(shape.cuts[r - 1], row.size * r / shape.Ranges());
    }
  }
}

}  // namespace
}  // namespace laytint
