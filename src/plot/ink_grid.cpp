/*
 * Estimates where a page's drawing puts ink. InkCanvas maps each drawing call to page points the
 * way the outputs do, grows the result by half the stroke width and a mapping slack, and then
 * either marks the cells that box reaches on an InkGrid or joins it into one running bounding box;
 * it then forwards the call unchanged to the canvas it wraps. InkGrid keeps one bit per square
 * cell, allocated on the first mark, and grids of the same page can be OR-merged. InkCounts turns
 * a finished grid into a summed-area table, so a box can be tested in constant time. Text is sized
 * by counting its UTF-8 or CP932 characters at a full em each.
 */
#include "plot/ink_grid.h"

#include <algorithm>
#include <cmath>

#include "util/units.h"
#include "util/utf8_text.h"

namespace laytint {

namespace {

// Text: the page's font (ＭＳ明朝, FontBBox -150 -147 1100 853) and the SVG's (Noto CJK,
// ascender 0.88 em, descender 0.12 em) reach no further above and below the baseline, nor
// beyond their characters' advance to either side.
constexpr double kTextAscentEm = 0.9;
constexpr double kTextDescentEm = 0.15;
constexpr double kTextOverhangEm = 0.15;
// No character of those fonts advances more than an em (a full-width one; Latin letters are
// half an em in the PDF's font and proportional, narrower, in the SVG's).
constexpr double kCharacterEm = 1;
// How far the outputs' mapping (cut to hundredths twice over) may lie from the plain product,
// in hundredths of a point for each unit of scale and one more.
constexpr double kMapSlackHundredths = 0.0101;
// The width every stroke of outline display keeps (the content's first "0.20 w"); solid display
// strokes at least 0.1 point.
constexpr double kThinStrokePt = 0.2;

// The box reaches the overhang to the left, the descent below, the characters plus the overhang to
// the right, and the ascent above. For example, at (100, 50) with 10 pt and 3 characters: left
// 98.5, bottom 48.5, right 100 + 3.15 × 10 = 131.5, top 59.
PageBox TextBox(PagePoint at, double sizePt, std::size_t characters) {
  return {at.x - kTextOverhangEm * sizePt, at.y - kTextDescentEm * sizePt,
          at.x + (static_cast<double>(characters) * kCharacterEm + kTextOverhangEm) * sizePt,
          at.y + kTextAscentEm * sizePt};
}

// A CP932 lead byte: the character takes it and the byte after it.
bool Cp932Lead(unsigned char byte) {
  // DesignTextInkBox skips the byte after a lead byte, so a two-byte character counts once; a lead
  // byte that ends the text still counts as one character.
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace

PageBox PageBox::Joined(const PageBox& other) const {
  return {std::min(left, other.left), std::min(bottom, other.bottom), std::max(right, other.right),
          std::max(top, other.top)};
}

InkGrid::InkGrid(double widthPt, double heightPt) {
  // A size that is not finite takes the largest page side, and one under a point counts as 1, so
  // the cell size and counts below are always positive.
  const double width = std::isfinite(widthPt) ? std::max(widthPt, 1.0) : kMaxPageSidePt;
  const double height = std::isfinite(heightPt) ? std::max(heightPt, 1.0) : kMaxPageSidePt;
  // Example: a 300 × 200 pt page gives 300 / 256 ≈ 1.17, which is raised to 2 pt cells, so 150
  // columns, 100 rows and (150 + 63) / 64 = 3 words per row. The grid's width (columns × cell) can
  // exceed the page a little, and Cells clamps to it.
  cellPt_ = std::max(kMinInkCellPt, std::max(width, height) / kMaxInkCellsASide);
  cellsPerPt_ = 1 / cellPt_;
  columns_ = std::clamp(static_cast<int>(std::ceil(width / cellPt_)), 1, kMaxInkCellsASide);
  rows_ = std::clamp(static_cast<int>(std::ceil(height / cellPt_)), 1, kMaxInkCellsASide);
  wordsPerRow_ = (columns_ + kBitsPerWord - 1) / kBitsPerWord;
  gridWidthPt_ = columns_ * cellPt_;
  gridHeightPt_ = rows_ * cellPt_;
}

std::size_t InkGrid::Words() const {
  return static_cast<std::size_t>(rows_) * static_cast<std::size_t>(wordsPerRow_);
}

void InkGrid::MarkStroke(PagePoint from, PagePoint to, double halfWidthPt) {
  // The reach in cells along the longer axis sets the number of pieces. From (0,0) to (10,4) with
  // 2 pt cells, reach 5 gives 5 pieces of 2 pt along x, and each piece's box is grown by the half
  // width. NaN or infinity fails both tests and isfinite, so it becomes 1 piece.
  const double reach = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) * cellsPerPt_;
  // The pieces of a stroke across the largest page, a cell each, number at most 512; one that
  // is no number (or off every page) is one piece, marking nothing.
  const int pieces = reach <= 1 ? 1
                     : reach < 2 * kMaxInkCellsASide
                         ? static_cast<int>(std::ceil(reach))
                         : (std::isfinite(reach) ? 2 * kMaxInkCellsASide : 1);
  PagePoint start = from;
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    const PagePoint end =
        i == pieces ? to : PagePoint{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    Mark(PageBox{std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x),
                 std::max(start.y, end.y)}
             .Grown(halfWidthPt));
    start = end;
  }
}

void InkGrid::Merge(const InkGrid& other) {
  // A grid with no words adds nothing. An empty grid copies the other's words whole. Otherwise the
  // words are ORed together over the shorter length.
  if (other.bits_.empty()) return;
  if (bits_.empty()) {
    bits_ = other.bits_;
    return;
  }
  for (std::size_t i = 0; i < bits_.size() && i < other.bits_.size(); ++i) {
    bits_[i] |= other.bits_[i];
  }
}

// Column and row must lie on the grid, because nothing here checks them. The bit is word row ×
// wordsPerRow + column / 64, bit column % 64; for example column 70, row 2 with 3 words per row
// gives word 7, bit 6. A grid that was never marked reads all blank.
bool InkGrid::CellInked(int column, int row) const {
  if (bits_.empty()) return false;
  const std::uint64_t word =
      bits_[static_cast<std::size_t>(row) * wordsPerRow_ + column / kBitsPerWord];
  return ((word >> (column % kBitsPerWord)) & 1) != 0;
}

bool InkGrid::Inked(const PageBox& box) const {
  const CellRange cells = Cells(box);
  if (cells.empty || bits_.empty()) return false;
  for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
    for (int column = cells.firstColumn; column <= cells.lastColumn; ++column) {
      if (CellInked(column, row)) return true;
    }
  }
  return false;
}

InkCounts::InkCounts(const InkGrid& grid)
    : grid_(grid), below_(static_cast<std::size_t>(grid.Columns() + 1) * (grid.Rows() + 1), 0) {
  const std::size_t stride = static_cast<std::size_t>(grid.Columns()) + 1;
  for (int row = 0; row < grid.Rows(); ++row) {
    for (int column = 0; column < grid.Columns(); ++column) {
      const std::size_t at = (row + 1) * stride + column + 1;
      below_[at] = below_[at - 1] + below_[at - stride] - below_[at - stride - 1] +
                   (grid.CellInked(column, row) ? 1 : 0);
    }
  }
}

bool InkCounts::Inked(const PageBox& box) const {
  const InkGrid::CellRange cells = grid_.Cells(box);
  if (cells.empty) return false;
  const std::size_t stride = static_cast<std::size_t>(grid_.Columns()) + 1;
  const auto at = [stride](int column, int row) {
    return static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(column);
  };
  // The marked cells inside the box are the sum up to its far corner, minus the two strips beyond
  // its near edges, plus the corner that was subtracted twice.
  const std::uint32_t count = below_[at(cells.lastColumn + 1, cells.lastRow + 1)] -
                              below_[at(cells.firstColumn, cells.lastRow + 1)] -
                              below_[at(cells.lastColumn + 1, cells.firstRow)] +
                              below_[at(cells.firstColumn, cells.firstRow)];
  return count != 0;
}

PageBox TextInkBox(PagePoint at, double sizePt, std::string_view utf8) {
  std::size_t characters = 0;
  // Each UTF-8 sequence that NextUtf8Sequence finds counts as one character.
  while (!utf8.empty()) {
    utf8.remove_prefix(NextUtf8Sequence(utf8).length);
    ++characters;
  }
  return TextBox(at, sizePt, characters);
}

PageBox DesignTextInkBox(PagePoint at, double sizePt, std::string_view cp932) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < cp932.size(); ++i, ++characters) {
    if (Cp932Lead(static_cast<unsigned char>(cp932[i]))) ++i;
  }
  return TextBox(at, sizePt, characters);
}

InkCanvas::InkCanvas(const PageSetup& page, const CanvasStyle& style, Canvas* drawn, InkGrid* grid)
    : page_(page),
      style_(style),
      drawn_(drawn),
      grid_(grid),
      pointsPerUnit_(style.scale * kPointsPerMm / kDesignUnitsPerMm),
      // ToPoints cuts each length to 0.01 point before the scale, MapPoint the sum again.
      slackPt_(kMapSlackHundredths * (std::abs(style.scale) + 1)) {
  if (drawn_ != nullptr) CountLeftOutIn(drawn_->LeftOut());
}

PagePoint InkCanvas::Map(double x, double y) const {
  const double mapped = page_.pageOffsetX + x * pointsPerUnit_;
  // Mirroring reflects x about mirrorOffset and leaves y as it is.
  return {style_.mirror ? page_.mirrorOffset - mapped : mapped,
          page_.pageOffsetY + y * pointsPerUnit_};
}

void InkCanvas::Ink(const PageBox& box) {
  if (grid_ != nullptr) {
    grid_->Mark(box);
  } else {
    // Without a grid, the first box becomes the bounds and each later one widens them.
    bounds_ = bounds_ ? bounds_->Joined(box) : box;
  }
}

double InkCanvas::StrokePt(double width) const {
  // With widths shown, a stroke counts at its scaled width but never under 0.2 pt; otherwise every
  // stroke counts as 0.2 pt.
  return style_.widths ? std::max(StrokeWidthPt(width, style_.scale), kThinStrokePt)
                       : kThinStrokePt;
}

void InkCanvas::RestateColour(const Colour& colour) {
  // Colour, group and net calls ink nothing and only pass through.
  if (drawn_ != nullptr) drawn_->RestateColour(colour);
}

void InkCanvas::SelectColour(const Colour& colour) {
  if (drawn_ != nullptr) drawn_->SelectColour(colour);
}

void InkCanvas::DrawLine(double width, double x1, double y1, double x2, double y2) {
  const PagePoint from = Map(x1, y1);
  const PagePoint to = Map(x2, y2);
  const double reach = StrokePt(width) / 2 + slackPt_;
  // The grid marks a stroke piece by piece, so a slanting track does not mark its whole box; the
  // bounds only need the whole box.
  if (grid_ != nullptr) {
    grid_->MarkStroke(from, to, reach);
  } else {
    Ink(PageBox{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                std::max(from.y, to.y)}
            .Grown(reach));
  }
  if (drawn_ != nullptr) drawn_->DrawLine(width, x1, y1, x2, y2);
}

void InkCanvas::DrawCircle(double width, double cx, double cy, double radius) {
  const PagePoint centre = Map(cx, cy);
  // The circle inks a square out to the absolute radius in points (positive even for a negative
  // scale or radius), plus half the stroke and twice the slack.
  const double reach = std::abs(radius * pointsPerUnit_) + StrokePt(width) / 2 + 2 * slackPt_;
  Ink(PageBox{centre.x, centre.y, centre.x, centre.y}.Grown(reach));
  if (drawn_ != nullptr) drawn_->DrawCircle(width, cx, cy, radius);
}

void InkCanvas::FillRectangle(double cx, double cy, double width, double height) {
  const PageRectangle rect = MapRectangle(cx, cy, width, height, page_, style_);
  // Mirroring or a negative scale can swap the mapped edges, so the corners are put in order
  // before the box is formed.
  Ink({std::min(rect.left, rect.right), std::min(rect.bottom, rect.top),
       std::max(rect.left, rect.right), std::max(rect.bottom, rect.top)});
  if (drawn_ != nullptr) drawn_->FillRectangle(cx, cy, width, height);
}

void InkCanvas::FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) {
  // An empty polygon marks nothing, but it is still forwarded.
  if (!cornersPt.empty()) {
    PageBox box{cornersPt[0].x, cornersPt[0].y, cornersPt[0].x, cornersPt[0].y};
    for (const PagePoint& p : cornersPt) box = box.Joined({p.x, p.y, p.x, p.y});
    Ink(box);
  }
  if (drawn_ != nullptr) drawn_->FillPolygon(cornersPt, fill);
}

void InkCanvas::DrawText(PagePoint atPt, double sizePt, std::string_view text) {
  Ink(TextInkBox(atPt, sizePt, text));
  if (drawn_ != nullptr) drawn_->DrawText(atPt, sizePt, text);
}

void InkCanvas::DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) {
  Ink(DesignTextInkBox(atPt, sizePt, cp932));
  if (drawn_ != nullptr) drawn_->DrawDesignText(atPt, sizePt, cp932);
}

void InkCanvas::BeginGroup(std::string_view group) {
  if (drawn_ != nullptr) drawn_->BeginGroup(group);
}

void InkCanvas::BeginNet(double net) {
  if (drawn_ != nullptr) drawn_->BeginNet(net);
}

}  // namespace laytint
