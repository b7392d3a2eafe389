#pragma once
// The leading fields of a record line, for the passes that read millions of lines: the line
// is split at single spaces only as far as the fields the pass reads, without copying it.
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace laytint {

// Fills fields 0..N-1 of `line` and returns how many it found (N when the line has at least
// N fields). Two spaces in a row make an empty field, as in DesignRecord.
template <std::size_t N>
std::size_t SplitLeadingFields(std::string_view line, std::array<std::string_view, N>& fields) {
  if (line.empty()) {
    fields[0] = line;
    return 1;
  }
  const char* p = line.data();
  const char* const end = p + line.size();
  std::size_t count = 0;
  while (count < N) {
    const void* hit = std::memchr(p, ' ', static_cast<std::size_t>(end - p));
    const char* stop = hit ? static_cast<const char*>(hit) : end;
    fields[count++] = std::string_view(p, static_cast<std::size_t>(stop - p));
    if (!hit) break;
    p = stop + 1;
  }
  return count;
}

}  // namespace laytint
