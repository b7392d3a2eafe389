#include "diff/element_sort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace laytint {

namespace {

// Buckets of at most this many elements are finished by a comparison sort: below it, counting
// 256 buckets costs more than sorting.
constexpr std::size_t kSmallBucket = 64;
constexpr int kDigitBits = 8;
// How many elements ahead of a bucket's next slot the memory is fetched (past the end of the
// bucket the fetch is wasted, never wrong).
constexpr std::size_t kPrefetchAhead = 8;
constexpr std::size_t kDigitBuckets = std::size_t{1} << kDigitBits;
// The shape's top byte first.
constexpr int kTopDigitShift = 64 - kDigitBits;

void ComparisonSort(DrawnElement* begin, DrawnElement* end) {
  // A lambda, not a function pointer, so that the comparison is inlined.
  std::sort(begin, end, [](const DrawnElement& a, const DrawnElement& b) {
    return std::tie(a.shape, a.net, a.passes) < std::tie(b.shape, b.net, b.passes);
  });
}

// Moves the elements of [begin, end) in place so that their buckets (`bucketOf`, below
// `counts.size()`) ascend, each bucket holding `counts` of them: every element is moved at most
// once, straight to where its bucket fills up next (an American flag sort's pass).
template <typename BucketOf>
void PermuteIntoBuckets(DrawnElement* begin, std::span<const std::size_t> counts,
                        std::span<std::size_t> next, std::span<std::size_t> ends,
                        BucketOf bucketOf) {
  std::size_t at = 0;
  for (std::size_t b = 0; b < counts.size(); ++b) {
    next[b] = at;
    at += counts[b];
    ends[b] = at;
  }
  const std::size_t total = at;
  for (std::size_t b = 0; b < counts.size(); ++b) {
    while (next[b] < ends[b]) {
      DrawnElement held = begin[next[b]];
      std::size_t heldBucket = bucketOf(held);
      // Each element taken out of a slot is put where its own bucket fills up, and the one that
      // was there is taken in turn, until one that belongs in bucket b comes back.
      while (heldBucket != b) {
        // Each bucket fills up from its start: its slots a few lines on are fetched now, while
        // the other buckets are served.
        __builtin_prefetch(begin + std::min(next[heldBucket] + kPrefetchAhead, total), 1);
        std::swap(held, begin[next[heldBucket]++]);
        heldBucket = bucketOf(held);
      }
      begin[next[b]++] = held;
    }
  }
}

// Sorts [begin, end), whose elements share the shape's bits above `shift + kDigitBits` (a
// negative shift: every bit of the shape, so only the nets and passes are left to order).
void SortByShape(DrawnElement* begin, DrawnElement* end, int shift) {
  while (static_cast<std::size_t>(end - begin) > kSmallBucket && shift >= 0) {
    const auto bucketOf = [shift](const DrawnElement& element) {
      return static_cast<std::size_t>((element.shape >> shift) & (kDigitBuckets - 1));
    };
    std::array<std::size_t, kDigitBuckets> counts{};
    for (const DrawnElement* e = begin; e != end; ++e) ++counts[bucketOf(*e)];
    if (counts[bucketOf(*begin)] == static_cast<std::size_t>(end - begin)) {
      // Every element shares this byte too: on to the next one, with nothing to move.
      shift -= kDigitBits;
      continue;
    }
    std::array<std::size_t, kDigitBuckets> next;
    std::array<std::size_t, kDigitBuckets> ends;
    PermuteIntoBuckets(begin, counts, next, ends, bucketOf);
    DrawnElement* at = begin;
    for (const std::size_t count : counts) {
      SortByShape(at, at + count, shift - kDigitBits);
      at += count;
    }
    return;
  }
  ComparisonSort(begin, end);
}

}  // namespace

void SortElements(std::span<DrawnElement> elements) {
  SortByShape(elements.data(), elements.data() + elements.size(), kTopDigitShift);
}

}  // namespace laytint
