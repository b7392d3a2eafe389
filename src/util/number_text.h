#pragma once
// Numbers as text, without locale.
#include <cmath>
#include <string>
#include <string_view>

#include "util/byte_scan.h"

namespace laytint {

// The drawing's number format: rounded to 15 significant digits, no exponent, "." as the
// point, no trailing zeros or point, "0" before the point below 1, no "-0".
// 122.8, 100, -1.4, 0.142; 2555.9999999999995 -> 2556.
std::string FormatNumber(double value);
void AppendNumber(std::string& out, double value);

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
inline double RoundDown(double value) { return std::floor(value); }
inline double TowardZero(double value) { return std::trunc(value); }

}  // namespace laytint
