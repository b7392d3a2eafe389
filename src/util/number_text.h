#pragma once
// Numbers as text, without locale.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "util/byte_scan.h"

namespace laytint {

// The drawing's number format: rounded to 15 significant digits, no exponent, "." as the
// point, no trailing zeros or point, "0" before the point below 1, no "-0"; "0" for a value
// that is not finite.
// 122.8, 100, -1.4, 0.142; 2555.9999999999995 -> 2556.
std::string FormatNumber(double value);
void AppendNumber(std::string& out, double value);

// The longest text of the number format: "-0." and 323 zeros before the 15 digits of the
// smallest double, -4.94065645841247e-324.
inline constexpr std::size_t kMaxNumberText = 341;

// The number format written at `out`, which has room for kMaxNumberText bytes; returns the end
// of the text (bytes past it, within that room, may have been written over). Page coordinates,
// whole hundredths of a point, are written from the integer count of hundredths.
char* WriteNumber(char* out, double value);

// WriteNumber by the general conversion alone, without the shortcut for whole hundredths: the
// reference the shortcut is held to.
char* WriteNumberGeneral(char* out, double value);

// ReadDecimal without its shortcut for plain integers; gives the same for every field.
double ReadDecimalGeneral(std::string_view field);

// A decimal field: [+-] digits [.digits] [e|E [+-] digits] at the very start of the field
// (".5" and "5." read too; "1e" reads 1). No white space is skipped; anything else,
// "0x1f", "inf", "nan" included, reads 0, and so does a value that is not finite. Inline, as
// the passes read most fields of millions of records: the plain integers that nearly all of
// them are take the shortcut without a call.
inline double ReadDecimal(std::string_view field) {
  double value;
  return ReadPlainInteger(field, value) ? value : ReadDecimalGeneral(field);
}

// Rounding as the drawing does it: down (towards minus infinity), or towards zero.
// A plain decimal number as an option takes it: [+-] digits [. digits], or [+-] . digits;
// nothing else, no exponent, no white space.
bool IsPlainDecimal(std::string_view text);

inline double RoundDown(double value) { return std::floor(value); }
inline double TowardZero(double value) { return std::trunc(value); }

}  // namespace laytint
