#pragma once
#include <string_view>

#include "pdf/canvas.h"

namespace laytint {

// The caption line at (80, 10): suffix, view, scale as a percentage and the sheet, in CP932,
// with "\", "(" and ")" escaped so that no suffix can break the page. `suffix` and
// `paperLabel` are UTF-8.
void WriteTitleBlock(Canvas& canvas, std::string_view suffix, bool mirror, double scale,
                     std::string_view paperLabel);

}  // namespace laytint
