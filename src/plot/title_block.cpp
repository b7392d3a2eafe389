/*
 * Builds one caption line from the layer suffix, the view side, the scale as a percentage and the
 * sheet label, and draws it at a fixed page spot and size.
 */
#include "plot/title_block.h"

#include "util/number_text.h"

namespace laytint {

namespace {

constexpr PagePoint kTitleAt{80, 10};  // points; neither the page offsets nor the mirror move it
constexpr double kTitleSizePt = 12;

}  // namespace

std::string TitleCaption(std::string_view suffix, bool mirror, double scale,
                         std::string_view paperLabel) {
  // The labels are fixed UTF-8 text and suffix and paperLabel are appended unchanged, so the
  // caption is valid UTF-8 only when they are.
  std::string caption = "層 :";
  caption += suffix;
  caption += " 　 面視：";
  caption += mirror ? "BOTTOM VIEW" : "TOP VIEW";
  caption += " 　サイズ： ";
  // A scale of 0.5 appends the number 100 × 0.5 = 50 before the percent sign.
  AppendNumber(caption, 100 * scale);
  caption += "%  ";
  caption += paperLabel;
  return caption;
}

void WriteTitleBlock(Canvas& canvas, std::string_view suffix, bool mirror, double scale,
                     std::string_view paperLabel) {
  canvas.DrawText(kTitleAt, kTitleSizePt, TitleCaption(suffix, mirror, scale, paperLabel));
}

}  // namespace laytint
