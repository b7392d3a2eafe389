#pragma once
// Raw command-line text (as one string) to the list of items joined by ",".
#include <string>
#include <string_view>

namespace laytint {

// Tokens at single spaces; a token with a double quote opens a quoted run up to the next
// token with one, joined by spaces, less its first and last characters.
std::string CleanCommandLine(std::string_view argumentText);

// The design path that start-up takes from raw argument text: the first item.
std::string DesignPathFromCommandLine(std::string_view argumentText);

}  // namespace laytint
