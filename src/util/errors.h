#pragma once
// The core reports every failure it foresees by throwing LaytintError; the front ends
// catch it and show what() (the window in a message box, the CLI on stderr).
#include <stdexcept>
#include <string>
#include <string_view>

namespace laytint {

class LaytintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "cannot open 'board.ORV': No such file or directory"
std::string FileErrorMessage(std::string_view action, std::string_view path, int errorNumber);

[[noreturn]] void ThrowFileError(std::string_view action, std::string_view path, int errorNumber);

}  // namespace laytint
