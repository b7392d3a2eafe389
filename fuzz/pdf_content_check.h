#pragma once
// Checks of a PDF content stream that every fuzz target drawing PDF makes: each line ends with
// CR LF, and every number is one readers take. The target defines Finding, which reports a
// failed check and aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace laytint_fuzz {

[[noreturn]] void Finding(const char* what, std::string_view detail = {});

// The fuzzer follows the edges of the code under test, not those of its own checks: a check's
// branches are no new behaviour to keep inputs for, and without their counters each byte of
// the document is looked at for a few cycles.
#define NOT_GUIDING __attribute__((no_sanitize("coverage")))

inline NOT_GUIDING bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number at `at` of `text` ("%010llu" or plain digits), or nothing.
inline NOT_GUIDING std::optional<std::uint64_t> NumberAt(std::string_view text, std::size_t at) {
  std::uint64_t value = 0;
  std::size_t i = at;
  for (; i < text.size() && IsDigit(text[i]) && i - at < 19; ++i)
    value = value * 10 + (text[i] - '0');
  if (i == at) return std::nullopt;
  return value;
}

// A number token of the content: [+-] digits [. digits] or [+-] . digits, nothing else, at most
// 2147483647 in magnitude (readers refuse larger integers), compared as the decimal it is.
inline NOT_GUIDING void CheckNumberToken(std::string_view token) {
  constexpr std::string_view kLargest = "2147483647";
  std::size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
  const std::size_t wholeFrom = i;
  while (i < token.size() && IsDigit(token[i])) ++i;
  std::string_view whole = token.substr(wholeFrom, i - wholeFrom);
  bool anyDigit = !whole.empty();
  bool fraction = false;  // a digit other than 0 after the point
  if (i < token.size() && token[i] == '.') {
    for (++i; i < token.size() && IsDigit(token[i]); ++i) {
      anyDigit = true;
      fraction = fraction || token[i] != '0';
    }
  }
  if (i != token.size()) Finding("malformed number in the content", token);
  if (!anyDigit) Finding("number without digits in the content", token);
  // Without leading zeros, digit strings of one length compare as their values.
  whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.size() > kLargest.size() ||
      (whole.size() == kLargest.size() && (whole > kLargest || (whole == kLargest && fraction)))) {
    Finding("number beyond 2147483647 in the content", token);
  }
}

// The line of `content` around `at`, for a message.
inline NOT_GUIDING std::string_view LineAround(std::string_view content, std::size_t at) {
  const std::size_t begin = content.rfind('\n', at);
  const std::size_t from = begin == std::string_view::npos ? 0 : begin + 1;
  return content.substr(from, content.find('\r', at) - from);
}

// Every line of the content ends with CR LF, and every number token outside strings and
// comments is one readers take. One pass over the bytes: a CR or LF outside a CR LF pair is a
// finding wherever it stands, in a string or a comment too.
inline NOT_GUIDING void CheckContent(std::string_view content) {
  if (content.empty()) return;
  if (!content.ends_with("\r\n")) Finding("content does not end with CR LF");
  const char* const bytes = content.data();
  const std::size_t size = content.size();
  int depth = 0;             // inside a string literal
  bool comment = false;      // after a '%' outside strings, to the line's end
  std::size_t token = size;  // where the current token began; size: none
  const auto endToken = [&](std::size_t stop) {
    if (token == size) return;
    const char c = bytes[token];
    if (IsDigit(c) || c == '+' || c == '-' || c == '.') {
      CheckNumberToken(std::string_view(bytes + token, stop - token));
    }
    token = size;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\n' || i + 1 == size || bytes[i + 1] != '\n') {
        Finding("bare CR or LF in the content", LineAround(content, i));
      }
      if (depth != 0) Finding("unterminated string in the content", LineAround(content, i));
      endToken(i);
      comment = false;
      ++i;  // the LF
      continue;
    }
    if (comment) continue;
    if (depth > 0) {
      if (c == '\\') {
        // The escaped byte, unless the line ends there: then the string is left open.
        if (i + 1 < size && bytes[i + 1] != '\r' && bytes[i + 1] != '\n') ++i;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      }
      continue;
    }
    if (c == '(') {
      endToken(i);
      depth = 1;
    } else if (c == ')') {
      Finding("unbalanced ')' in the content", LineAround(content, i));
    } else if (c == '%') {
      endToken(i);
      comment = true;
    } else if (c == ' ') {
      endToken(i);
    } else if (token == size) {
      token = i;
    }
  }
}

}  // namespace laytint_fuzz
