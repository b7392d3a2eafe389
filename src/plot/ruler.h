#pragma once
// The scale bar: a round length of board drawn as the drawing maps lengths, so that it measures
// true on paper against the board. Lengths in millimetres of board unless named `Pt`.
#include <string>

#include "draw/canvas.h"
#include "draw/page_setup.h"

namespace laytint {

// The bar's length: the largest of 10, 20, 50 and 100 mm whose drawing at `scale` takes at
// most a fifth of the page's width; 10 mm when even that takes more.
int RulerLengthMm(double pageWidthPt, double scale);

// `lengthMm` of board on the page, as ToPoints maps it for every record.
double RulerLengthPt(int lengthMm, double scale);

// "50 mm (100%)": the length and the scale as a percentage, written as the title block writes it.
std::string RulerCaption(int lengthMm, double scale);

// The bar in the lower right corner, its caption above it, in black: one outline of the bar
// with a tick at each end and one in the middle, the ticks inside the bar's length, so that
// the outline's left and right edges are the bar's ends. Neither the page offsets nor the
// mirror move it. The bar is drawn at `scale` as the mapping's, its caption states
// `captionScale` (the user's: they differ where the page maps a true millimetre).
void DrawRuler(Canvas& canvas, const PageSetup& page, double scale, double captionScale);

}  // namespace laytint
