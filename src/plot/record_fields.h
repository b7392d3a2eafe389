#pragma once
// The leading fields of one design line, split in place without allocating: the layer pass
// reads millions of lines and needs at most the first 28 fields of any of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/number_text.h"

namespace laytint {

// VIA/PAD records are the widest the layer pass reads (field 27).
inline constexpr std::size_t kMaxPassFields = 28;

class RecordFields {
 public:
  // Splits `line` at single spaces into its first `needed` fields (the last of them ends at
  // the next space or at the end of the line). False when the line has fewer fields: such a
  // short record is skipped by the pass.
  bool Split(std::string_view line, std::size_t needed) {
    const char* p = line.data();
    const char* const end = p + line.size();
    count_ = 0;
    while (count_ < needed) {
      const char* space =
          static_cast<const char*>(std::memchr(p, ' ', static_cast<std::size_t>(end - p)));
      const char* const stop = space ? space : end;
      fields_[count_++] = std::string_view(p, static_cast<std::size_t>(stop - p));
      if (!space) break;
      p = space + 1;
    }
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

// A decimal field as ReadDecimal reads it, with a quick path for the plain whole numbers that
// make up nearly every field (up to 15 digits, so the value is exact either way).
inline double FieldNumber(std::string_view field) {
  constexpr std::size_t kExactDigits = 15;
  std::size_t i = 0;
  const bool negative = !field.empty() && field[0] == '-';
  if (negative || (!field.empty() && field[0] == '+')) i = 1;
  if (field.size() > i && field.size() - i <= kExactDigits) {
    std::uint64_t value = 0;
    std::size_t j = i;
    for (; j < field.size(); ++j) {
      const unsigned digit = static_cast<unsigned char>(field[j]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (j == field.size()) {
      const double v = static_cast<double>(value);
      return negative ? -v : v;
    }
  }
  return ReadDecimal(field);
}

inline double RecordFields::Number(std::size_t index) const { return FieldNumber(fields_[index]); }

}  // namespace laytint
