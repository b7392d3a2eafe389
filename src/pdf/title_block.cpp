#include "pdf/title_block.h"

namespace laytint {
// Not built yet.
void WriteTitleBlock(Canvas&, std::string_view, bool, double, std::string_view) {}
}  // namespace laytint
