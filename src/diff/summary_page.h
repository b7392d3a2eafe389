#pragma once
// The first page of a comparison's drawing: both designs, the offset, the layers' counts and
// the nets touched, as text in page points from the top left.
#include <string>
#include <vector>

#include "diff/diff_report.h"
#include "draw/canvas.h"
#include "draw/page_setup.h"

namespace laytint {

// One design as the page describes it (UTF-8).
struct DesignLabel {
  std::string name;
  std::string size;   // "12345 bytes"
  std::string stamp;  // "2026-12-14 02:20:00 UTC"
};

void DrawSummaryPage(Canvas& canvas, const PageSetup& page, const DiffSummary& summary,
                     const DesignLabel& oldDesign, const DesignLabel& newDesign);

}  // namespace laytint
