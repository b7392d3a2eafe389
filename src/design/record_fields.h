#pragma once
// The leading fields of one design line, split in place without copying or allocating: the
// passes read millions of lines and need at most the first 28 fields of any of them.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/byte_scan.h"
#include "util/number_text.h"

namespace laytint {

// VIA/PAD records are the widest a pass reads (field 27).
inline constexpr std::size_t kMaxPassFields = 28;

// Fills fields[0..needed) with the first `needed` fields of `line` (split at single spaces; two
// spaces in a row make an empty field, as in DesignRecord; the last field taken ends at the next
// space or at the end of the line) and returns how many it found: `needed` when the line has at
// least that many. Spaces are found sixteen bytes at a time: fields are a few bytes long, too
// short for memchr to pay off.
inline std::size_t SplitFields(std::string_view line, std::string_view* fields,
                               std::size_t needed) {
  const char* const bytes = line.data();
  const std::size_t size = line.size();
  std::size_t start = 0;
  std::size_t count = 0;
  std::size_t pos = 0;
  const auto fieldEndsAt = [&](std::size_t space) {
    fields[count++] = std::string_view(bytes + start, space - start);
    start = space + 1;
    return count == needed;
  };
  constexpr std::size_t kBlock = 16;
  for (; pos + kBlock <= size; pos += kBlock) {
    unsigned hits = SpaceBits16(bytes + pos);
    while (hits != 0) {
      const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(hits));
      hits &= hits - 1;
      if (fieldEndsAt(at)) return count;
    }
  }
  for (; pos < size; ++pos) {
    if (bytes[pos] == ' ' && fieldEndsAt(pos)) return count;
  }
  fields[count++] = std::string_view(bytes + start, size - start);
  return count;
}

// Fields 0..N-1 of `line`; returns how many it found (N when the line has at least N fields).
template <std::size_t N>
std::size_t SplitLeadingFields(std::string_view line, std::array<std::string_view, N>& fields) {
  static_assert(N > 0);
  return SplitFields(line, fields.data(), N);
}

class RecordFields {
 public:
  // Splits `line` into its first `needed` fields (1..kMaxPassFields). False when the line has
  // fewer fields: such a short record is skipped by the pass.
  bool Split(std::string_view line, std::size_t needed) {
    count_ = SplitFields(line, fields_.data(), needed);
    return count_ >= needed;
  }

  std::string_view operator[](std::size_t index) const { return fields_[index]; }
  // The field read as a decimal number.
  double Number(std::size_t index) const;
  std::size_t Count() const { return count_; }

 private:
  std::array<std::string_view, kMaxPassFields> fields_{};
  std::size_t count_ = 0;
};

// Field `index` of a line, "" when missing: for testing one field before splitting the rest.
// Eight bytes at a time, as it runs for nearly every record of a pass.
inline std::string_view LeadingField(std::string_view line, std::size_t index) {
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t i = 0;
  std::size_t skipped = 0;  // spaces before i
  if constexpr (std::endian::native == std::endian::little) {
    while (skipped < index && i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, sizeof word);
      std::uint64_t spaces = SpaceBytes(word);
      const std::size_t count = CountMarkedBytes(spaces);
      if (skipped + count < index) {
        skipped += count;
        i += 8;
        continue;
      }
      for (; skipped + 1 < index; ++skipped) spaces &= spaces - 1;  // drop the earlier ones
      i += static_cast<std::size_t>(std::countr_zero(spaces)) / 8 + 1;
      skipped = index;
    }
  }
  for (; skipped < index; ++i) {
    if (i == size) return {};
    if (data[i] == ' ') ++skipped;
  }
  std::size_t end = i;
  while (end < size && data[end] != ' ') ++end;
  return std::string_view(data + i, end - i);
}

// A field read as ReadDecimal reads it, inline.
inline double FieldNumber(std::string_view field) { return ReadDecimal(field); }

inline double RecordFields::Number(std::size_t index) const { return FieldNumber(fields_[index]); }

}  // namespace laytint
