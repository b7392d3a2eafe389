/*
 * Appends bytes as base-85 digits: each four bytes, read big-endian into 32 bits, become five
 * digits, most significant first; a short last group is filled with zero bytes and cut to one
 * digit more than its bytes.
 */
#include "util/base85.h"

#include <cstdint>

namespace laytint {

namespace {

constexpr std::size_t kGroupBytes = 4;
constexpr std::size_t kGroupDigits = 5;
constexpr std::uint32_t kBase = 85;

void AppendGroup(std::string& out, std::uint32_t value, std::size_t digits) {
  char group[kGroupDigits];
  // Fills the digits from the last place backward by remainder and division; since 85^5 exceeds
  // 2^32, five places hold any value.
  for (std::size_t k = kGroupDigits; k-- > 0;) {
    group[k] = kBase85Digits[value % kBase];
    value /= kBase;
  }
  out.append(group, digits);
}

}  // namespace

void AppendBase85(std::string& out, std::string_view bytes) {
  out.reserve(out.size() + (bytes.size() + kGroupBytes - 1) / kGroupBytes * kGroupDigits);
  std::size_t i = 0;
  for (; i + kGroupBytes <= bytes.size(); i += kGroupBytes) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < kGroupBytes; ++k) {
      value = (value << 8) | static_cast<unsigned char>(bytes[i + k]);
    }
    AppendGroup(out, value, kGroupDigits);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 0) return;
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < kGroupBytes; ++k) {
    value = (value << 8) | (k < rest ? static_cast<unsigned char>(bytes[i + k]) : 0u);
  }
  // Two bytes left, for example, are shifted up as if followed by two zero bytes, and only the
  // first three digits are kept.
  AppendGroup(out, value, rest + 1);
}

}  // namespace laytint
