#pragma once
// The byte kernels under the design reader, each written once: which bytes of a block are
// spaces, which are line ends, and the value of a field that is a plain whole number. Blocks are
// examined sixteen bytes at a time with SSE2 where the compiler has it, byte by byte otherwise.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace laytint {

// ---- bytes of a block -------------------------------------------------------------------------

// The bytes SpaceBits64 and LineEndBits64 examine, one bit each.
inline constexpr std::size_t kScanBlockBytes = 64;

// 0x80 in each byte of the result whose byte in `word` is a space, nothing elsewhere. Exact: no
// borrow runs from one byte into the next, and a byte that differs from a space only in its top
// bit (0xa0) does not count. Byte lanes stay where they are, so on a little-endian machine a
// word loaded from memory gives space i at bit 8 * i + 7.
constexpr std::uint64_t SpaceBytes(std::uint64_t word) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020;
  constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7f;
  const std::uint64_t v = word ^ kSpaces;  // a space becomes a zero byte
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// How many bytes SpaceBytes marked: the marks moved to the bytes' low bits and summed into the
// top byte by one multiplication (std::popcount is a library call on a processor without the
// instruction, which the build does not assume).
constexpr unsigned CountMarkedBytes(std::uint64_t marks) {
  return static_cast<unsigned>(((marks >> 7) * 0x0101010101010101) >> 56);
}

namespace byte_scan_detail {

#if defined(__SSE2__)
// Bit i set when bytes[i] equals `a` or `b`, for 16 bytes.
inline unsigned EqualBits16(const char* bytes, char a, char b) {
  __m128i v;
  std::memcpy(&v, bytes, sizeof v);
  const __m128i hit =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b)));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// Bit i set when bytes[i] equals `a` or `b`, for kScanBlockBytes bytes.
inline std::uint64_t EqualBits64(const char* bytes, char a, char b) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
#pragma GCC unroll 4
  for (std::size_t part = 0; part < kScanBlockBytes / 16; ++part) {
    bits |= std::uint64_t{EqualBits16(bytes + 16 * part, a, b)} << (16 * part);
  }
#else
  for (std::size_t i = 0; i < kScanBlockBytes; ++i) {
    if (bytes[i] == a || bytes[i] == b) bits |= std::uint64_t{1} << i;
  }
#endif
  return bits;
}

}  // namespace byte_scan_detail

// Bit i set when bytes[i] is a space, for bytes[0..16).
inline unsigned SpaceBits16(const char* bytes) {
#if defined(__SSE2__)
  return byte_scan_detail::EqualBits16(bytes, ' ', ' ');
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) {
    if (bytes[i] == ' ') bits |= 1u << i;
  }
  return bits;
#endif
}

// Bit i set when bytes[i] is a space, for bytes[0..kScanBlockBytes).
inline std::uint64_t SpaceBits64(const char* bytes) {
  return byte_scan_detail::EqualBits64(bytes, ' ', ' ');
}

// Bit i set when bytes[i] is a CR or an LF, for bytes[0..kScanBlockBytes). A CR LF split
// across two blocks shows as the top bit of one and the bottom bit of the next.
inline std::uint64_t LineEndBits64(const char* bytes) {
  return byte_scan_detail::EqualBits64(bytes, '\r', '\n');
}

// ---- plain whole numbers ----------------------------------------------------------------------

// The most digits ReadPlainInteger takes: below 10^18 a value fits an int64_t, whose conversion
// to double rounds to the nearest like the general reading's from_chars.
inline constexpr std::size_t kPlainIntegerDigits = 18;

// A field that is, from its first byte to its last, a plain integer: an optional "-", then 1 to
// kPlainIntegerDigits ASCII digits (leading zeros count). Sets `value` to the number, bit for
// bit what ReadDecimalGeneral reads ("-0" is -0), and returns true. Returns false, leaving
// `value` alone, for any other field: "", "-", a leading "+" (rare in designs, so not worth a
// test on every field), a point, an exponent, a byte after the digits. The caller reads those
// the general way.
inline bool ReadPlainInteger(std::string_view field, double& value) {
  const std::size_t size = field.size();
  const bool negative = size != 0 && field[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  if (size - first - 1 >= kPlainIntegerDigits) return false;  // not 1 to 18 digits
  std::uint64_t digits = 0;
  for (std::size_t i = first; i < size; ++i) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(field[i])) - '0';
    if (digit > 9) return false;
    digits = digits * 10 + digit;
  }
  const double magnitude = static_cast<double>(static_cast<std::int64_t>(digits));
  value = negative ? -magnitude : magnitude;
  return true;
}

// ReadPlainInteger for the field that ends at `end` and is `size` bytes long, for a caller that
// may read the eight bytes before `end` even when the field is shorter (they lie in the same
// line): up to eight digits are then checked and read in one word. Same fields, same values.
[[gnu::always_inline]] inline bool ReadPlainIntegerBefore(const char* end, std::size_t size,
                                                          double& value) {
  if constexpr (std::endian::native == std::endian::little) {
    const char* const begin = end - size;
    const bool negative = size != 0 && begin[0] == '-';
    const std::size_t digits = size - (negative ? 1 : 0);
    if (digits - 1 < 8) {  // 1 to 8
      constexpr std::uint64_t kZeros = 0x3030303030303030;
      constexpr std::uint64_t kHighNibbles = 0xf0f0f0f0f0f0f0f0;
      // The field's digits end the word; the bytes before them become leading zeros.
      const std::uint64_t keep = ~std::uint64_t{0} << (8 * (8 - digits));
      std::uint64_t word;
      std::memcpy(&word, end - 8, sizeof word);
      word = (word & keep) | (kZeros & ~keep);
      // Every byte 0x30..0x39: its high nibble is 3, and stays 3 with 6 added.
      if ((word & kHighNibbles) != kZeros ||
          ((word + 0x0606060606060606) & kHighNibbles) != kZeros) {
        return false;
      }
      // Pairs of digits, then fours, then all eight, the first byte the most significant.
      word = (word & 0x0f0f0f0f0f0f0f0f) * 2561 >> 8;
      word = (word & 0x00ff00ff00ff00ff) * 6553601 >> 16;
      word = (word & 0x0000ffff0000ffff) * 42949672960001 >> 32;
      const double magnitude = static_cast<double>(static_cast<std::int64_t>(word));
      value = negative ? -magnitude : magnitude;
      return true;
    }
  }
  return ReadPlainInteger(std::string_view(end - size, size), value);
}

}  // namespace laytint
