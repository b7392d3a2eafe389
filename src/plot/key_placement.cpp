#include "plot/key_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "util/messages.h"

namespace laytint {

namespace {

// The corners' distance from the page's right and top edges: the scale bar's from the right.
constexpr double kCornerMarginPt = 30;
// On the margin, the key keeps this far from the page's edges (the title block's baseline's
// distance from the bottom edge): printers leave a few millimetres of the edge blank.
constexpr double kMarginInsetPt = 10;

class Room {
 public:
  explicit Room(const KeyRoom& room) : room_(room), page_{0, 0, room.widthPt, room.heightPt} {}

  // Whether a key whose box is `box` covers nothing there and stays on the page.
  bool Free(const PageBox& box) const {
    const PageBox kept = box.Grown(kKeyClearancePt);
    return box.Inside(page_) && !(room_.ink != nullptr && room_.ink->Inked(kept)) &&
           ClearOfMarks(kept);
  }

  // The free place on the margin outside the board nearest to `at`, trying the box's lower
  // left corner at every cell of the grid.
  std::optional<PagePoint> OnMargin(const PageBox& relative, PagePoint at) const {
    const double step = room_.ink != nullptr ? room_.ink->CellPt() : kMinInkCellPt;
    const std::optional<InkCounts> counts =
        room_.ink != nullptr ? std::optional<InkCounts>(std::in_place, *room_.ink) : std::nullopt;
    const PageBox within = page_.Grown(-kMarginInsetPt);
    std::optional<PagePoint> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (double y = within.bottom; y + (relative.top - relative.bottom) <= within.top; y += step) {
      for (double x = within.left; x + (relative.right - relative.left) <= within.right;
           x += step) {
        const PagePoint place{CutToHundredths(x - relative.left),
                              CutToHundredths(y - relative.bottom)};
        const PageBox box = relative.Moved(place.x, place.y);
        const double distance = std::hypot(place.x - at.x, place.y - at.y);
        if (distance >= bestDistance || !box.Inside(within)) continue;
        const PageBox kept = box.Grown(kKeyClearancePt);
        if (kept.Overlaps(room_.board) || (counts && counts->Inked(kept)) || !ClearOfMarks(kept)) {
          continue;
        }
        best = place;
        bestDistance = distance;
      }
    }
    return best;
  }

 private:
  bool ClearOfMarks(const PageBox& kept) const {
    return std::none_of(room_.marks.begin(), room_.marks.end(),
                        [&kept](const PageBox& mark) { return mark.Overlaps(kept); });
  }

  const KeyRoom& room_;
  PageBox page_;
};

}  // namespace

KeyPlacement PlaceKey(const PageBox& box, PagePoint at, const KeyRoom& room) {
  const Room free(room);
  const PageBox relative = box.Moved(-at.x, -at.y);
  const double right = std::floor(room.widthPt - kCornerMarginPt - relative.right);
  const double top = std::floor(room.heightPt - kCornerMarginPt - relative.top);
  const std::array<KeyPlacement, 4> corners{{
      {KeyPlace::LowerLeft, at},
      {KeyPlace::LowerRight, {right, at.y}},
      {KeyPlace::UpperLeft, {at.x, top}},
      {KeyPlace::UpperRight, {right, top}},
  }};
  for (const KeyPlacement& corner : corners) {
    if (free.Free(relative.Moved(corner.at.x, corner.at.y))) return corner;
  }
  if (const std::optional<PagePoint> margin = free.OnMargin(relative, at)) {
    return {KeyPlace::Margin, *margin};
  }
  return {KeyPlace::OwnPage, {}};
}

PageBox BoardOnPage(const DesignExtents& extents, const PageSetup& page, double scale,
                    bool mirror) {
  const PagePoint a = MapPoint(extents.minX, extents.minY, page, scale, mirror);
  const PagePoint b = MapPoint(extents.maxX, extents.maxY, page, scale, mirror);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

std::string DrawKeyWhereFree(
    Canvas& canvas, OutputDocument* document, const std::string& name,
    const std::string& ownPageName, std::span<const KeyRow> rows, const KeyRoom& room,
    const std::function<void(Canvas& own, const std::string& title)>& titleBlock) {
  const KeyPlacement placement = PlaceKey(*KeyBox(rows, kKeyAt), kKeyAt, room);
  if (placement.place != KeyPlace::OwnPage) {
    DrawKey(canvas, rows, placement.at);
    return {};
  }
  Canvas* own = document != nullptr ? document->AddPage(ownPageName) : nullptr;
  if (own == nullptr) return KeyLeftOutMessage(name);
  own->CountLeftOutIn(canvas.LeftOut());
  own->BeginGroup(kPageMarksGroup);
  DrawKey(*own, rows);
  if (titleBlock) titleBlock(*own, ownPageName);
  return KeyOnItsOwnPageMessage(name);
}

}  // namespace laytint
