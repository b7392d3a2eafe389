#pragma once
// Elements put in the order the comparison walks them: by shape (once keyed: the drawing), then
// net, then passes. A large design has tens of millions of elements, so the sort works in place
// (no second buffer beside them) and by buckets of the shape's bytes from the top, each bucket
// finished by a comparison sort once it is small. Elements equal in shape, net and passes may
// end in any order among themselves (the comparison cannot tell them apart).
#include <span>

#include "diff/drawn_elements.h"

namespace laytint {

void SortElements(std::span<DrawnElement> elements);

}  // namespace laytint
