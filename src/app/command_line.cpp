#include "app/command_line.h"

namespace laytint {
// Not built yet.
std::string CleanCommandLine(std::string_view) { return {}; }
std::string DesignPathFromCommandLine(std::string_view) { return {}; }
}  // namespace laytint
