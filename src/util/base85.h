#pragma once
// Bytes as base-85 text, for the HTML viewer's packed streams: a fifth of the bytes again where
// base64 takes a third, in digits that no HTML parser reads as markup.
//
// Each four bytes (big-endian) are five digits, the most significant first; a last group of
// n < 4 bytes is the first n + 1 digits of the group filled up with zeros (a reader fills the
// digits up with the highest, kBase85Digits' last, and keeps n bytes).
#include <string>
#include <string_view>

namespace laytint {

// The digits, 0 to 84: ASCII's letters and numbers and 23 of its marks; none of < > & " ' \ `
// or a space, so that the text can neither end nor escape the script element that holds it.
inline constexpr std::string_view kBase85Digits =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!#$%()*+,-./:;=?@[]^_{}";

// `bytes` in base 85, appended to `out`.
void AppendBase85(std::string& out, std::string_view bytes);

}  // namespace laytint
