#pragma once
// What a page carries beside its drawing: the scale bar, the key (where it covers nothing) and
// the title block, drawn alike on a plot's pages and a comparison's. All in page points.
#include <functional>
#include <span>
#include <string>

#include "draw/canvas.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "plot/ink_grid.h"
#include "plot/key_placement.h"
#include "plot/legend.h"

namespace laytint {

// Writes a title block naming `title` on `canvas`.
using TitleBlockFn = std::function<void(Canvas& canvas, const std::string& title)>;

// The marks every page of a drawing shares.
struct PageMarks {
  const PageSetup* page = nullptr;
  CanvasStyle style;        // the drawing's mapping: the bar is drawn at its scale
  double captionScale = 1;  // the scale the bar's caption states (the user's)
  bool ruler = false;
  TitleBlockFn titleBlock;  // null: no title block, on the page or a key's own page
};

// A page's key and what it must keep clear of.
struct PageKey {
  std::span<const KeyRow> rows;
  const InkGrid* ink = nullptr;  // what the page's drawing inks; null: nothing
  PageBox board;                 // the design's extents on the page (see BoardOnPage)
  // Where a key with no room goes on a page of its own (see DrawKeyWhereFree); may be null.
  OutputDocument* document = nullptr;
  std::string name;         // the page's in `document` (empty: its only one)
  std::string ownPageName;  // the key's own page's, and its title block's
};

// The scale bar (when asked for), the key of `key` (null or no rows: none) where it covers
// neither the drawing nor the other marks, and the title block naming `title`, on `canvas`.
// Returns the note a front end shows where the key is not on its page; else nothing.
std::string DrawPageMarks(Canvas& canvas, const PageMarks& marks, const std::string& title,
                          const PageKey* key);

}  // namespace laytint
