#include "util/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace laytint {

namespace {

constexpr int kSignificantDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Page coordinates are whole hundredths of a point after the mapping rounds them down. When
// `value` is the double nearest to k/100 with |k| < 10^15, its 15 significant digits are exactly
// those of k/100 (the double is off by less than a unit in the 17th digit), so it can be written
// from k without the general conversion. Returns false for any other value.
bool AppendHundredths(std::string& out, double value) {
  const double scaled = value * 100;
  if (!(std::fabs(scaled) < 1e15)) return false;
  const double k = std::round(scaled);
  if (k / 100 != value) return false;
  auto n = static_cast<unsigned long long>(std::fabs(k));
  if (k < 0) out += '-';
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n / 100);
  (void)ec;
  out.append(buf, end);
  const unsigned long long fraction = n % 100;
  if (fraction != 0) {
    out += '.';
    out += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) out += static_cast<char>('0' + fraction % 10);
  }
  return true;
}

}  // namespace

void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value) || value == 0.0) {
    out += '0';
    return;
  }
  if (AppendHundredths(out, value)) return;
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
    out += '0';
    return;
  }
  if (negative) out += '-';
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out.append(digits, static_cast<std::size_t>(count));
    return;
  }
  const int integerDigits = exponent + 1;
  for (int i = 0; i < integerDigits; ++i) out += i < count ? digits[i] : '0';
  if (count > integerDigits) {
    out += '.';
    out.append(digits + integerDigits, static_cast<std::size_t>(count - integerDigits));
  }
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

}  // namespace laytint
