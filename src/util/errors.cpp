#include "util/errors.h"

#include <cstring>

namespace laytint {

std::string FileErrorMessage(std::string_view action, std::string_view path, int errorNumber) {
  std::string message(action);
  message += " '";
  message += path;
  message += "': ";
  message += std::strerror(errorNumber);
  return message;
}

void ThrowFileError(std::string_view action, std::string_view path, int errorNumber) {
  throw LaytintError(FileErrorMessage(action, path, errorNumber));
}

}  // namespace laytint
