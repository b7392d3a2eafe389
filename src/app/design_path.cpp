#include "app/design_path.h"

namespace laytint {
// Not built yet.
DesignPathParts SplitDesignPath(std::string_view) { return {}; }
std::string OutputPdfPath(const DesignPathParts&, std::string_view) { return {}; }
}  // namespace laytint
