#pragma once
// The key of a plot's colours: a short line in each colour the drawing uses, with what the
// colour stands for (a layer or a net). Drawn in page points, in the lower left corner above
// the title block unless it is placed elsewhere (plot/key_placement.h); neither the page
// offsets nor the mirror move it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/design_in_use.h"
#include "draw/canvas.h"
#include "draw/page_setup.h"
#include "plot/ink_grid.h"

namespace laytint {

struct KeyRow {
  Colour colour;
  std::string label;
  bool designText = false;  // the label is CP932 bytes from the design (a net name), not UTF-8
};

// Rows past this many are summed up in one row "… N more".
inline constexpr std::size_t kMaxKeyRows = 32;

// Each layer in the colour its pass draws it in with layer colours, labelled with its
// identifier, in the order given.
std::vector<KeyRow> LayerKeyRows(std::span<const std::string> layers);

// Each of `nets` (net numbers) in its net colour, labelled with its name from the net
// configuration; a net without a name is labelled "net <number>".
std::vector<KeyRow> NetKeyRows(std::span<const std::size_t> nets, const NetColourNumbers& colours,
                               const NetNames& names);

// Where the key stands unless placed elsewhere: the left end of its lowest row's baseline, at
// the title block's left edge and clear above its caption.
inline constexpr PagePoint kKeyAt{80, 30};

// Whether a line in `colour` all but vanishes on white paper: it is drawn with an outline.
bool PaleOnPaper(const Colour& colour);

// The rows from the top down, the lowest with its baseline starting at `at`: at most
// kMaxKeyRows of them, then "… N more" for the rest. A pale colour's line has a thin dark
// outline. No rows draw nothing.
void DrawKey(Canvas& canvas, std::span<const KeyRow> rows, PagePoint at = kKeyAt);

// The box that DrawKey(canvas, rows, at) can ink (see TextInkBox); none for no rows.
std::optional<PageBox> KeyBox(std::span<const KeyRow> rows, PagePoint at = kKeyAt);

}  // namespace laytint
