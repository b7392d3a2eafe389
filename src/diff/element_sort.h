#pragma once
// Elements put in the order the comparison walks them: by pass, then shape, then net. A large
// design has tens of millions of elements, so the sort works in place (no second buffer beside
// them) and by buckets: first by pass, then by the shape's bytes from the top, each bucket
// finished by a comparison sort once it is small. Elements equal in pass, shape and net may end
// in any order among themselves (the comparison cannot tell them apart).
#include <span>

#include "diff/drawn_elements.h"

namespace laytint {

void SortElements(std::span<DrawnElement> elements);

}  // namespace laytint
