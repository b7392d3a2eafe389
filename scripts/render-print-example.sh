#!/usr/bin/env bash
# Renders the README's picture of a print to check: the TOP1 page of the sample plotted a page
# per layer, with net colours, the colour key and the scale bar, into docs/per-layer-page.png.
#
#   bash scripts/render-print-example.sh        (LAYTINT_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LAYTINT_BUILD_DIR:-build}
cmake --build "$BUILD" --target laytint-plot >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"$BUILD/laytint-plot" -q --pages per-layer --layers TOP1,BOT1,SILK1A,OUTLB --net-colours \
  --legend --ruler -o "$WORK/pages.PDF" examples/sample.ORV
pdftoppm -r 60 -f 1 -l 1 -png -singlefile "$WORK/pages.PDF" "$WORK/page"
mkdir -p docs
cp "$WORK/page.png" docs/per-layer-page.png
echo docs/per-layer-page.png
