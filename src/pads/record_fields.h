#pragma once
// The leading fields of a record line, for the passes that read millions of lines: the line
// is split at single spaces only as far as the fields the pass reads, without copying it.
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace laytint {

// Fills fields 0..N-1 of `line` and returns how many it found (N when the line has at least
// N fields). Two spaces in a row make an empty field, as in DesignRecord. Spaces are found
// sixteen bytes at a time: fields are a few bytes long, too short for memchr to pay off.
template <std::size_t N>
std::size_t SplitLeadingFields(std::string_view line, std::array<std::string_view, N>& fields) {
  static_assert(N > 0);
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  std::size_t start = 0;
  std::size_t count = 0;
  std::size_t pos = 0;
  const auto fieldEndsAt = [&](std::size_t space) {
    fields[count++] = std::string_view(bytes + start, space - start);
    start = space + 1;
    return count == N;
  };
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  const __m128i space = _mm_set1_epi8(' ');
  for (; pos + kBlock <= size; pos += kBlock) {
    __m128i block;
    std::memcpy(&block, bytes + pos, kBlock);
    unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, space)));
    while (hits != 0) {
      const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(hits));
      hits &= hits - 1;
      if (fieldEndsAt(at)) return count;
    }
  }
#endif
  for (; pos < size; ++pos) {
    if (bytes[pos] == ' ' && fieldEndsAt(pos)) return count;
  }
  fields[count++] = std::string_view(bytes + start, size - start);
  return count;
}

}  // namespace laytint
