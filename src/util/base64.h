#pragma once
// Bytes as base64 text, for data inside text files (the HTML viewer's arrays, an SVG's font).
#include <string>
#include <string_view>

namespace laytint {

// `bytes` in base64 (RFC 4648, padded), appended to `out`.
void AppendBase64(std::string& out, std::string_view bytes);

}  // namespace laytint
