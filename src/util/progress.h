#pragma once
// Long loops over the design file report how far they are every 1001 lines, where the
// window processes its pending events. `done` and `total` are bytes of the file at hand.
#include <cstdint>
#include <functional>

namespace laytint {

using ProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Lines read between two reports: the counter runs to 1000, then resets and yields.
inline constexpr int kLinesPerYield = 1001;

}  // namespace laytint
