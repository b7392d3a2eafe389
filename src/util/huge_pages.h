#pragma once
// Large arrays filled once from end to end (a comparison's elements) spend a good part of their
// filling in the kernel, one page fault for every 4 KiB. Advised, the kernel backs them with
// 2 MiB pages where it has them (transparent huge pages in "madvise" mode, Debian's default).
#include <cstddef>

namespace laytint {

// Advises the kernel that the whole 2 MiB pages within [begin, begin + bytes) are to be huge
// pages. Only advice: nothing happens where the kernel does not take it.
void AdviseHugePages(const void* begin, std::size_t bytes);

}  // namespace laytint
