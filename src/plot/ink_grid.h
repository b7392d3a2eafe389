#pragma once
// Where a page's drawing puts ink, coarsely, so that the key can be placed where it covers
// none. All in page points. A cell of the grid is marked wherever the bounding box of a drawing
// call reaches it (a stroke with its width, text as wide as its characters can be), so the grid
// may call a blank cell inked, never an inked cell blank.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "draw/canvas.h"
#include "draw/page_setup.h"

namespace laytint {

// A box on the page, in points.
struct PageBox {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;

  PageBox Grown(double by) const { return {left - by, bottom - by, right + by, top + by}; }
  PageBox Moved(double dx, double dy) const {
    return {left + dx, bottom + dy, right + dx, top + dy};
  }
  // Whether the two share more than an edge.
  bool Overlaps(const PageBox& other) const {
    return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
  }
  bool Inside(const PageBox& other) const {
    return left >= other.left && right <= other.right && bottom >= other.bottom && top <= other.top;
  }
  // The smallest box holding this one and `other`.
  PageBox Joined(const PageBox& other) const;
};

// The grid's cells are square and at most this many a side, whatever the page's size (up to
// kMaxPageSidePt): a grid takes at most 256 × 256 bits, 8 KiB, and a cell is 2 points on an A4
// sheet, 56 on the largest page.
inline constexpr int kMaxInkCellsASide = 256;
// Cells are no smaller: a finer grid would tell apart what the text estimates cannot.
inline constexpr double kMinInkCellPt = 2;

class InkGrid {
 public:
  InkGrid(double widthPt, double heightPt);

  // Marks every cell the box reaches; what lies off the page, or is no number, marks nothing.
  // (Inline: the passes mark a few cells for every record they draw.)
  void Mark(const PageBox& box) {
    if (full_) return;
    const CellRange cells = Cells(box);
    if (cells.empty) return;
    if (bits_.empty()) bits_.assign(Words(), 0);
    // A row's cells a word at a time: a wide stroke's box reaches every cell of the grid, and
    // a long one is marked piece by piece.
    const int firstWord = cells.firstColumn / kBitsPerWord;
    const int lastWord = cells.lastColumn / kBitsPerWord;
    const std::uint64_t firstMask = ~std::uint64_t{0} << (cells.firstColumn % kBitsPerWord);
    const std::uint64_t lastMask =
        ~std::uint64_t{0} >> (kBitsPerWord - 1 - cells.lastColumn % kBitsPerWord);
    for (int row = cells.firstRow; row <= cells.lastRow; ++row) {
      std::uint64_t* words = bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_;
      for (int word = firstWord; word <= lastWord; ++word) {
        std::uint64_t mask = ~std::uint64_t{0};
        if (word == firstWord) mask &= firstMask;
        if (word == lastWord) mask &= lastMask;
        words[word] |= mask;
      }
    }
    // Every cell marked: what follows can mark no more.
    full_ = cells.firstColumn == 0 && cells.firstRow == 0 && cells.lastColumn == columns_ - 1 &&
            cells.lastRow == rows_ - 1;
  }
  // Marks the cells a stroke from `from` to `to`, `halfWidthPt` to either side, reaches: piece
  // by piece no longer than a cell, so that a long slanting track does not mark its whole box.
  void MarkStroke(PagePoint from, PagePoint to, double halfWidthPt);
  // Marks what `other` (a grid of the same page) marked.
  void Merge(const InkGrid& other);
  // Whether any cell the box reaches is marked.
  bool Inked(const PageBox& box) const;

  // The cells a box reaches (empty: none, it lies off the page).
  struct CellRange {
    int firstColumn, lastColumn, firstRow, lastRow;
    bool empty;
  };
  CellRange Cells(const PageBox& box) const {
    // Written so that a NaN fails: no number marks nothing. Clamped onto the grid before the
    // cut to whole cells, so that every number fits an int.
    if (!(box.left <= box.right && box.bottom <= box.top && box.right >= 0 &&
          box.left <= gridWidthPt_ && box.top >= 0 && box.bottom <= gridHeightPt_)) {
      return {0, 0, 0, 0, true};
    }
    const auto cell = [this](double pt, double limit, int count) {
      return std::min(static_cast<int>(std::clamp(pt, 0.0, limit) * cellsPerPt_), count - 1);
    };
    return {cell(box.left, gridWidthPt_, columns_), cell(box.right, gridWidthPt_, columns_),
            cell(box.bottom, gridHeightPt_, rows_), cell(box.top, gridHeightPt_, rows_), false};
  }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  double CellPt() const { return cellPt_; }
  bool CellInked(int column, int row) const;

 private:
  static constexpr int kBitsPerWord = 64;
  std::size_t Words() const;

  double cellPt_;
  double cellsPerPt_;
  double gridWidthPt_;  // the cells' width and height, the page's or a little more
  double gridHeightPt_;
  int columns_;
  int rows_;
  int wordsPerRow_;
  // Row by row, a bit for each cell; left empty until the first mark (most passes of a page
  // of many draw little, and a pass that draws nothing costs nothing).
  std::vector<std::uint64_t> bits_;
  bool full_ = false;  // every cell is marked
};

// The marked cells of a grid counted for any box at once (a summed-area table), for trying a
// box at every place of a page.
class InkCounts {
 public:
  explicit InkCounts(const InkGrid& grid);
  bool Inked(const PageBox& box) const;

 private:
  const InkGrid& grid_;
  std::vector<std::uint32_t> below_;  // marked cells left of and below each corner of a cell
};

// The box that a line of text in the page's font can ink: `at` its baseline's start. Each
// character counts as a full em, as wide as any character of the fonts the outputs draw with.
PageBox TextInkBox(PagePoint at, double sizePt, std::string_view utf8);
// The same for text as the design holds it (CP932 bytes).
PageBox DesignTextInkBox(PagePoint at, double sizePt, std::string_view cp932);

// A canvas that notes what each drawing call inks and passes every call on to the canvas that
// draws it (if any), which draws exactly what it would draw without it. It leaves nothing out of
// its own: its tally is the one the canvas it passes to counts in when it is made (a feed that
// counts on a thread's tally counts on that canvas itself).
class InkCanvas final : public Canvas {
 public:
  // Marks on `grid` (none: the bounds are kept instead), mapping as the outputs do.
  InkCanvas(const PageSetup& page, const CanvasStyle& style, Canvas* drawn, InkGrid* grid);

  void RestateColour(const Colour& colour) override;
  void SelectColour(const Colour& colour) override;
  void DrawLine(double width, double x1, double y1, double x2, double y2) override;
  void DrawCircle(double width, double cx, double cy, double radius) override;
  void FillRectangle(double cx, double cy, double width, double height) override;
  void FillPolygon(std::span<const PagePoint> cornersPt, const Colour& fill) override;
  void DrawText(PagePoint atPt, double sizePt, std::string_view text) override;
  void DrawDesignText(PagePoint atPt, double sizePt, std::string_view cp932) override;
  void BeginGroup(std::string_view group) override;
  void BeginNet(double net) override;

  // Without a grid: the box around everything drawn so far; none before the first drawing call.
  const std::optional<PageBox>& Bounds() const { return bounds_; }

 private:
  // Where the outputs map a point, give or take slackPt_ (see MapPoint).
  PagePoint Map(double x, double y) const;
  void Ink(const PageBox& box);
  double StrokePt(double width) const;

  const PageSetup& page_;
  CanvasStyle style_;
  Canvas* drawn_;
  InkGrid* grid_;
  double pointsPerUnit_;
  double slackPt_;
  std::optional<PageBox> bounds_;
};

}  // namespace laytint
