#pragma once
// Where a page's key goes so that it covers nothing drawn: in the lower left corner above the
// title block, where it has always stood; else in another corner; else on the sheet's margin
// outside the board; else on a page of its own. All in page points.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/output_document.h"
#include "draw/page_setup.h"
#include "plot/ink_grid.h"
#include "plot/legend.h"

namespace laytint {

// Tried in this order; OwnPage when none has room.
enum class KeyPlace { LowerLeft, LowerRight, UpperLeft, UpperRight, Margin, OwnPage };

// Space kept free around the key, so that it reads apart from the drawing: about a millimetre.
// (No more: the lower right corner's key stands on its usual baseline, 3.6 points above the
// scale bar's caption as TextInkBox reckons it.)
inline constexpr double kKeyClearancePt = 3;

// What the page holds that the key must keep clear of.
struct KeyRoom {
  double widthPt = 0;
  double heightPt = 0;
  const InkGrid* ink = nullptr;  // the passes and the density map; null: none
  std::vector<PageBox> marks;    // the scale bar and the title block, as drawn
  PageBox board;                 // the design's extents on the page: the margin lies outside
};

struct KeyPlacement {
  KeyPlace place = KeyPlace::OwnPage;
  PagePoint at{};  // where DrawKey starts the key (for OwnPage, nothing)
};

// The first place with room for a key whose box is `box` when drawn at `at` (see KeyBox). The
// corners keep 30 points from the page's top and right edges (the lower ones stand on the key's
// usual baseline, above the scale bar); on the margin, the key keeps 10 points from the page's
// edges and goes as near to its usual place as there is room.
KeyPlacement PlaceKey(const PageBox& box, PagePoint at, const KeyRoom& room);

// The key of `rows` on `canvas`, the page `name` (empty: the document's only one) of
// `document`, where it covers nothing of `room`; else on a page of its own that `document` adds
// at its end, named `ownPageName` (with a title block by `titleBlock` naming it, when given), or
// left out where `document` (may be null) has no further page. Returns the note a front end
// shows where the key is not on its page; else nothing.
std::string DrawKeyWhereFree(
    Canvas& canvas, OutputDocument* document, const std::string& name,
    const std::string& ownPageName, std::span<const KeyRow> rows, const KeyRoom& room,
    const std::function<void(Canvas& own, const std::string& title)>& titleBlock);

// The board's extents as the page maps them.
PageBox BoardOnPage(const DesignExtents& extents, const PageSetup& page, double scale, bool mirror);

}  // namespace laytint
