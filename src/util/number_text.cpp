#include "util/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace laytint {

namespace {

constexpr int kSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "00", "01", ... "99": digits are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void CopyDigitPair(char* out, std::uint64_t pair) {
  std::memcpy(out, &kDigitPairs[static_cast<std::size_t>(2 * pair)], 2);
}

// A finite double is m · 2^-shift with the hidden bit in m; the fields of its bits.
constexpr int kFractionBits = 52;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << kFractionBits;
constexpr int kExponentMask = 0x7ff;
constexpr int kShiftOfExponentZero = 1075;  // bias 1023 plus the 52 fraction bits
// Shifts of the values written from their hundredths: from 2^43 (shift 10), below which a value
// has at most 15 digits as hundredths (100 · 2^43 < 10^15), down to 2^-7 (shift 59), below which
// no whole number of hundredths lies but 0.
constexpr int kFewestShift = 10;
constexpr int kMostShift = 59;
// Half the spacing of doubles around a value, in units of 2^-shift and times 100: 50, or 25
// below a power of two, where the doubles below lie twice as close.
constexpr std::uint64_t kHalfSpacing = 50;
constexpr std::uint64_t kHalfSpacingBelowPowerOfTwo = 25;

// k > 0 when |value| is the double nearest to k/100 (the double k/100 computes); 0 when it is
// no such double. Decided exactly, on integers: with |value| = m · 2^-shift, k/100 rounds to
// |value| when 100 · m and k · 2^shift differ by less than half the spacing of doubles there
// (times 100). They never differ by exactly that: k · 2^shift would be 50 or 25 times an odd
// number, which a shift of 10 or more rules out. Without a branch on the side k/100 lies on:
// page coordinates fall on either side at random.
std::uint64_t WholeHundredths(std::uint64_t bits) {
  const int shift =
      kShiftOfExponentZero - static_cast<int>((bits >> kFractionBits) & kExponentMask);
  if (shift < kFewestShift || shift > kMostShift) return 0;  // NaN, infinities and zero too
  const std::uint64_t m = (bits & (kHiddenBit - 1)) | kHiddenBit;
  const std::uint64_t scaled = m * 100;                                           // below 2^60
  const std::uint64_t k = (scaled + (std::uint64_t{1} << (shift - 1))) >> shift;  // the nearest
  // How far |value| lies above k/100 (below it when negative), at most 2^58 either way.
  const auto above = static_cast<std::int64_t>(scaled - (k << shift));
  const std::uint64_t halfBelow = m == kHiddenBit ? kHalfSpacingBelowPowerOfTwo : kHalfSpacing;
  // -kHalfSpacing < above < halfBelow, in one comparison.
  const bool near =
      static_cast<std::uint64_t>(above) + (kHalfSpacing - 1) < halfBelow + (kHalfSpacing - 1);
  // Never 0 for a value that passes: at shift 59 and below |value| is at least 2^-7, far above
  // half the spacing of doubles there.
  return near ? k : 0;
}

// A whole number below 10^19, its digits written two at a time from the last.
char* WriteWhole(char* out, std::uint64_t n) {
  int digits = 1;
  for (std::uint64_t bound = 10; digits < 19 && n >= bound; bound *= 10) ++digits;
  char* p = out + digits;
  while (n >= 100) {
    p -= 2;
    CopyDigitPair(p, n % 100);
    n /= 100;
  }
  if (n >= 10) {
    CopyDigitPair(p - 2, n);
  } else {
    p[-1] = static_cast<char>('0' + n);
  }
  return out + digits;
}

// Digits as the bytes of a little-endian word, the first digit in the lowest byte, leading zeros
// included: those of two pairs of n < 10^4, of four pairs of n < 10^8.
std::uint32_t FourDigits(std::uint32_t n) {
  std::uint16_t pairs[2];
  std::memcpy(&pairs[0], &kDigitPairs[2 * (n / 100)], 2);
  std::memcpy(&pairs[1], &kDigitPairs[2 * (n % 100)], 2);
  std::uint32_t word;
  std::memcpy(&word, pairs, sizeof word);
  return word;
}
std::uint64_t EightDigits(std::uint32_t n) {
  return FourDigits(n / 10000) | std::uint64_t{FourDigits(n % 10000)} << 32;
}

// Stores all digits of `word` (one in each byte, first in the lowest), then moves past the
// significant ones: the leading zeros, all but the last digit's, are counted from the lowest
// nonzero byte of digit values.
template <class Word>
char* WriteSignificant(char* out, Word digits) {
  constexpr int kBytes = sizeof(Word);
  constexpr Word kZeros = static_cast<Word>(0x3030303030303030);
  constexpr Word kLastByte = Word{1} << (8 * (kBytes - 1));
  const int zeros = std::countr_zero(static_cast<Word>((digits - kZeros) | kLastByte)) / 8;
  const Word significant = digits >> (8 * zeros);
  std::memcpy(out, &significant, kBytes);
  return out + kBytes - zeros;
}

// The bytes written after the point for hundredths 0..99: none for 0, one for 10, 20, ... 90,
// two otherwise (the point included).
constexpr std::array<char, 100> kFractionLength = [] {
  std::array<char, 100> lengths{};
  for (std::size_t i = 1; i < 100; ++i) lengths[i] = i % 10 == 0 ? 2 : 3;
  return lengths;
}();

// k/100 in the number format: k's digits, with the point before the last two and the zeros
// after the point dropped from the end. Writes at most 16 bytes, past the end of a shorter text.
// Coordinates on the sheets up to A0 have at most four digits before the point.
char* WriteHundredths(char* out, std::uint64_t k) {
  const std::uint64_t whole = k / 100;
  const auto fraction = static_cast<std::size_t>(k - whole * 100);
  if constexpr (std::endian::native == std::endian::little) {
    if (whole < 10'000) {
      out = WriteSignificant(out, FourDigits(static_cast<std::uint32_t>(whole)));
    } else if (whole < 100'000'000) {
      out = WriteSignificant(out, EightDigits(static_cast<std::uint32_t>(whole)));
    } else {
      out = WriteWhole(out, whole);
    }
  } else {
    out = WriteWhole(out, whole);
  }
  out[0] = '.';
  CopyDigitPair(out + 1, fraction);
  return out + kFractionLength[fraction];
}

}  // namespace

// Why the digits of k are the 15-digit rounding of the value: k has at most 15 digits, and the
// value lies within half the spacing of doubles of k/100, far less than half a unit in the
// 15th digit.
char* WriteNumber(char* out, double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t k = WholeHundredths(bits);
  if (k == 0) return WriteNumberGeneral(out, value);
  *out = '-';
  out += bits >> 63;  // the sign bit; k > 0, so never "-0"
  return WriteHundredths(out, k);
}

char* WriteNumberGeneral(char* out, double value) {
  if (!std::isfinite(value) || value == 0.0) {
    *out = '0';
    return out + 1;
  }
  // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                 kSignificantDigits - 1);
  (void)ec;
  const char* p = buf;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  char digits[kSignificantDigits];
  int count = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (IsDigit(*p)) digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;
  if (count == 1 && digits[0] == '0') {
    *out = '0';
    return out + 1;
  }
  if (negative) *out++ = '-';
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -exponent - 1, '0');
    return std::copy_n(digits, count, out);
  }
  const int integerDigits = exponent + 1;
  for (int i = 0; i < integerDigits; ++i) *out++ = i < count ? digits[i] : '0';
  if (count > integerDigits) {
    *out++ = '.';
    out = std::copy(digits + integerDigits, digits + count, out);
  }
  return out;
}

void AppendNumber(std::string& out, double value) {
  char text[kMaxNumberText];
  out.append(text, WriteNumber(text, value));
}

std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

double ReadDecimalGeneral(std::string_view field) {
  const char* const begin = field.data();
  const char* const end = begin + field.size();
  const char* p = begin;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  const char* const mantissa = p;
  while (p < end && IsDigit(*p)) ++p;
  bool anyDigit = p > mantissa;
  if (p < end && *p == '.') {
    const char* const fraction = ++p;
    while (p < end && IsDigit(*p)) ++p;
    anyDigit = anyDigit || p > fraction;
  }
  if (!anyDigit) return 0.0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    const char* const exponentDigits = q;
    while (q < end && IsDigit(*q)) ++q;
    if (q > exponentDigits) p = q;
  }
  // from_chars takes no leading '+'; the validated text is handed over without it.
  const char* start = begin;
  if (*start == '+') ++start;
  double value = 0.0;
  auto [last, ec] = std::from_chars(start, p, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is not finite and reads as 0 too.
    return 0.0;
  }
  if (ec != std::errc() || last != p || !std::isfinite(value)) return 0.0;
  return value;
}

bool IsPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

}  // namespace laytint
