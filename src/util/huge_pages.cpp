#include "util/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace laytint {

void AdviseHugePages(const void* begin, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  if (bytes < kHugePage || start > UINTPTR_MAX - bytes) return;
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (first >= last) return;
  // The advice is taken or not; the array works the same either way.
  (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace laytint
