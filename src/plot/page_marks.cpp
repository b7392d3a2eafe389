/*
 * Draws the marks a page carries beside its drawing: the scale bar, then, when a key has rows, the
 * key placed clear of the drawing's ink and of the bounds the other marks take, and last the title
 * block. The ruler and title block are measured first so the key can avoid them.
 */
#include "plot/page_marks.h"

#include <vector>

#include "plot/ruler.h"

namespace laytint {

std::string DrawPageMarks(Canvas& canvas, const PageMarks& marks, const std::string& title,
                          const PageKey* key) {
  const bool placing = key != nullptr && !key->rows.empty();
  const PageSetup& page = *marks.page;
  // Where a key is placed, what the scale bar and the title block ink is kept as it is drawn.
  KeyRoom room{page.widthPt, page.heightPt, placing ? key->ink : nullptr, {}, {}};
  if (marks.ruler) {
    InkCanvas measured(page, marks.style, &canvas, nullptr);
    DrawRuler(placing ? measured : canvas, page, marks.style.scale, marks.captionScale);
    if (measured.Bounds()) room.marks.push_back(*measured.Bounds());
  }
  std::string note;
  if (placing) {
    if (marks.titleBlock) {
      // Measured only, with nothing behind it: the title block is drawn on the page at the end,
      // after the key has found its place.
      InkCanvas measured(page, marks.style, nullptr, nullptr);
      marks.titleBlock(measured, title);
      if (measured.Bounds()) room.marks.push_back(*measured.Bounds());
    }
    room.board = key->board;
    note = DrawKeyWhereFree(canvas, key->document, key->name, key->ownPageName, key->rows, room,
                            marks.titleBlock);
  }
  if (marks.titleBlock) marks.titleBlock(canvas, title);
  return note;
}

}  // namespace laytint
