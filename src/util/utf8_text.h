#pragma once
// UTF-8 read sequence by sequence, for the places where text must be well formed (an SVG file,
// a message on a terminal) and bytes from the command line may be anything.
#include <cstddef>
#include <string_view>

namespace laytint {

struct Utf8Sequence {
  std::size_t length;  // bytes; for a broken sequence, its well-formed start (at least 1)
  char32_t code;       // the character; 0 when broken
  bool wellFormed;
};

// The sequence at the start of non-empty `text`. Overlong forms, surrogates, characters beyond
// U+10FFFF and sequences cut short are broken; a broken one's `length` is the piece that the
// Unicode standard replaces by one U+FFFD (the longest start of a well-formed sequence, or the
// one byte that starts none).
constexpr Utf8Sequence NextUtf8Sequence(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead, true};
  std::size_t length = 0;
  char32_t code = 0;
  // The range of the second byte; every later one is 0x80..0xBF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return {1, 0, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= text.size() || byte(i) < low || byte(i) > high) return {i, 0, false};
    code = (code << 6) | (byte(i) & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {length, code, true};
}

// Whether `text` is UTF-8 throughout.
constexpr bool IsUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Sequence sequence = NextUtf8Sequence(text);
    if (!sequence.wellFormed) return false;
    text.remove_prefix(sequence.length);
  }
  return true;
}

}  // namespace laytint
