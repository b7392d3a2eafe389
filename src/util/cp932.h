#pragma once
// The design file and the PDF are CP932 (Shift-JIS, Windows flavour) bytes; the program's
// own texts and the user interface are UTF-8. Only text crossing that border is converted.
#include <string>
#include <string_view>

namespace laytint {

// UTF-8 to CP932. A character that CP932 cannot encode (or a malformed UTF-8 sequence)
// becomes "?".
std::string Utf8ToCp932(std::string_view utf8);

// CP932 to UTF-8, for showing design-file text in the window. Undecodable bytes become "?".
std::string Cp932ToUtf8(std::string_view cp932);

// CP932 to UTF-8 for text that leaves the program as UTF-8 (a report, a page's data):
// undecodable bytes become U+FFFD, which a reader of UTF-8 knows for a character lost.
std::string DecodeCp932(std::string_view cp932);

// A file name as UTF-8: as it is when it is UTF-8 throughout, else read as CP932 (a name made
// on a Japanese Windows system, copied as its bytes), undecodable bytes as U+FFFD.
std::string FileNameToUtf8(std::string_view name);

// UTF-8 to UTF-16BE without a byte order mark (PDF text strings, e.g. outline titles). A
// malformed sequence becomes U+FFFD.
std::string Utf8ToUtf16Be(std::string_view utf8);

}  // namespace laytint
