#pragma once
#include <string>
#include <string_view>

#include "draw/canvas.h"

namespace laytint {

// The title block's caption: suffix, view, scale as a percentage and the sheet (UTF-8).
std::string TitleCaption(std::string_view suffix, bool mirror, double scale,
                         std::string_view paperLabel);

// The caption line at (80, 10) points, 12 points high; neither the page offsets nor the mirror
// move it. `suffix` and `paperLabel` are UTF-8.
void WriteTitleBlock(Canvas& canvas, std::string_view suffix, bool mirror, double scale,
                     std::string_view paperLabel);

}  // namespace laytint
