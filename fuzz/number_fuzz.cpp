// The number readers and writers against each other and against plain references written
// here from their contracts:
//  - ReadDecimal, ReadDecimalGeneral and FieldNumber (the record passes' shortcut) read every
//    field to the same double, bit for bit, and that is strtod's value of the longest prefix of
//    the field that the grammar [+-] digits [.digits] [e|E [+-] digits] takes (0 when nothing
//    or when not finite, +0 when it underflows);
//  - FormatNumber writes the 15-significant-digit rounding of a value as snprintf's "%.14e"
//    gives it, without exponent, trailing zeros or "-0";
//  - HexToDecimal gives the value of its hexadecimal digits (other bytes count as 0), and
//    HexValue the value of that text;
//  - LayerNumberOf and MaskBitSet follow the 32 single-bit masks.
// Input: the whole input is one field; split at its first LF it is also a layer word and a
// mask; its first eight bytes are also a double.
#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "design/record_fields.h"
#include "layers/layer_table.h"
#include "util/number_text.h"

namespace {

using namespace laytint;

[[noreturn]] void Finding(const char* what, std::string_view input, std::string_view got = {},
                          std::string_view expected = {}) {
  std::fprintf(stderr, "number_fuzz: %s\n  input:    '%.*s'\n  got:      '%.*s'\n  expected: '%.*s'\n",
               what, static_cast<int>(std::min<std::size_t>(input.size(), 200)), input.data(),
               static_cast<int>(got.size()), got.data(), static_cast<int>(expected.size()),
               expected.data());
  std::abort();
}

std::string Bits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double ReferenceDecimal(std::string_view field) {
  std::size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < field.size() && IsDigit(field[i]); ++i) ++digits;
  if (i < field.size() && field[i] == '.') {
    for (++i; i < field.size() && IsDigit(field[i]); ++i) ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < field.size() && (field[j] == '+' || field[j] == '-')) ++j;
    const std::size_t exponentDigits = j;
    while (j < field.size() && IsDigit(field[j])) ++j;
    if (j > exponentDigits) end = j;
  }
  const std::string text(field.substr(0, end));
  const double value = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(value)) return 0;
  // A value too small for a double reads +0 whatever its sign; only a zero reads -0.
  if (value == 0 && text.find_first_of("123456789") < i) return 0;
  return value;
}

std::string ReferenceFormat(double value) {
  if (!std::isfinite(value) || value == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%.14e", value);
  std::string_view s(text);
  std::string out;
  if (s.front() == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  std::string digits;
  std::size_t i = 0;
  for (; s[i] != 'e'; ++i) {
    if (IsDigit(s[i])) digits += s[i];
  }
  const int exponent = std::atoi(std::string(s.substr(i + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    return out + digits;
  }
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0');
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

void CheckFormat(double value, std::string_view input) {
  const std::string got = FormatNumber(value);
  const std::string expected = ReferenceFormat(value);
  if (got != expected) Finding("FormatNumber", input, got, expected);
}

int HexDigit(char c) {
  constexpr std::string_view kLower = "0123456789abcdef";
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  if (const auto at = kLower.find(c); at != std::string_view::npos) return static_cast<int>(at);
  if (const auto at = kUpper.find(c); at != std::string_view::npos) return static_cast<int>(at);
  return 0;
}

void CheckHex(std::string_view hex) {
  const std::string text = HexToDecimal(hex);
  // HexValue reads short fields without the decimal text: to the same value, bit for bit.
  const double value = HexValue(hex);
  const double throughText = ReadDecimal(std::string_view(text).substr(1));
  if (std::memcmp(&value, &throughText, sizeof value) != 0) {
    Finding("HexValue: not the value of HexToDecimal's text", hex, FormatNumber(value),
            FormatNumber(throughText));
  }
  if (text.size() < 2 || text[0] != ' ') Finding("HexToDecimal: no leading space", hex, text);
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!IsDigit(text[i])) Finding("HexToDecimal: not a whole number", hex, text);
  }
  if (text.size() > 2 && text[1] == '0') Finding("HexToDecimal: leading zero", hex, text);

  std::size_t first = 0;  // the first significant digit
  while (first < hex.size() && HexDigit(hex[first]) == 0) ++first;
  const std::size_t significant = hex.size() - first;
  if (significant <= 13) {
    // Below 2^52: exact in a double; written with 15 significant digits.
    std::uint64_t exact = 0;
    for (std::size_t i = first; i < hex.size(); ++i) exact = exact * 16 + HexDigit(hex[i]);
    const std::string expected = " " + ReferenceFormat(static_cast<double>(exact));
    if (text != expected) Finding("HexToDecimal", hex, text, expected);
    return;
  }
  // Larger: within the rounding to 15 significant digits of the value, or "0" once the value
  // is beyond what a double holds.
  long double exact = 0;
  for (std::size_t i = first; i < hex.size(); ++i) exact = exact * 16 + HexDigit(hex[i]);
  if (exact >= static_cast<long double>(std::numeric_limits<double>::max()) * 0.999L) return;
  const long double got = std::strtold(text.c_str() + 1, nullptr);
  if (std::fabs(got - exact) > exact * 2e-14L) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.17Lg", exact);
    Finding("HexToDecimal: far from the value", hex, text, expected);
  }
}

// Bit 32 - position of a 32-bit word, written as the layer table writes masks.
int ReferenceMaskPosition(std::string_view mask) {
  for (int bit = 0; bit < 32; ++bit) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", 1u << bit);
    if (mask == text) return 32 - bit;
  }
  return 0;
}

void CheckLayerWords(std::string_view word, std::string_view mask, std::string_view input) {
  const int position = ReferenceMaskPosition(mask);
  for (const std::string_view group : {"1", "16"}) {
    const int expected = position == 0 ? 65 : (group == "1" ? 0 : 32) + position;
    if (LayerNumberOf(group, mask) != expected) Finding("LayerNumberOf", input);
    const std::string joined = std::string(group) + "," + std::string(mask);
    if (mask.find(',') == std::string_view::npos && LayerNumberOf(joined) != expected) {
      Finding("LayerNumberOf with a comma", input);
    }
  }
  if (LayerNumberOf(word, mask) != 65 && word != "1" && word != "16") Finding("LayerNumberOf: group", input);

  bool expected = false;
  if (position != 0) {
    std::string padded(word.size() < 8 ? 8 - word.size() : 0, '0');
    padded += word;
    const int digit = HexDigit(padded[static_cast<std::size_t>(position - 1) / 4]);
    expected = (digit & (8 >> ((position - 1) % 4))) != 0;
  }
  if (MaskBitSet(word, mask) != expected) Finding("MaskBitSet", input, expected ? "false" : "true");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);

  const double general = ReadDecimalGeneral(field);
  const double plain = ReadDecimal(field);
  if (!SameBits(plain, general)) Finding("ReadDecimal vs ReadDecimalGeneral", field, Bits(plain), Bits(general));
  const double pass = FieldNumber(field);
  if (!SameBits(pass, plain)) Finding("FieldNumber vs ReadDecimal", field, Bits(pass), Bits(plain));
  const double reference = ReferenceDecimal(field);
  if (!SameBits(plain, reference)) Finding("ReadDecimal vs strtod", field, Bits(plain), Bits(reference));

  CheckFormat(plain, field);
  if (size >= 8) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckFormat(raw, field);
    // Values near hundredths, where the shortcut of the number format applies.
    CheckFormat(std::floor(raw) / 100, field);
  }

  CheckHex(field);
  const std::size_t lf = field.find('\n');
  if (lf != std::string_view::npos) {
    CheckLayerWords(field.substr(0, lf), field.substr(lf + 1), field);
  } else {
    CheckLayerWords(field, field, field);
  }
  return 0;
}
