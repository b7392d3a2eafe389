#!/usr/bin/env bash
# Renders the sample board with laytint-plot and pdftoppm into PNG pictures for a person to
# look at: TOP1 and BOT1 in solid and in outline display, and every layer with holes (both
# ways) and the rats density map.
#
#   bash bench/render-sample.sh OUTPUT_FOLDER [DPI]
#
# Environment: LAYTINT_BUILD_DIR (default build). The PDFs are kept beside the PNGs.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 1 ]]; then
  echo "usage: bash bench/render-sample.sh OUTPUT_FOLDER [DPI]" >&2
  exit 2
fi
OUT=$1
DPI=${2:-150}
BUILD=${LAYTINT_BUILD_DIR:-build}
SAMPLE=examples/sample.ORV

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target laytint-plot save_bench -j "$(nproc)" >/dev/null
PLOT=$BUILD/laytint-plot
mkdir -p "$OUT"

ALL_LAYERS=$("$BUILD/bench/save_bench" --list-layers)

# render NAME laytint-plot-options...
render() {
  local name=$1
  shift
  "$PLOT" -q "$@" -o "$OUT/$name.pdf" "$SAMPLE"
  local err
  err=$(pdftoppm -r "$DPI" -png -singlefile "$OUT/$name.pdf" "$OUT/$name" 2>&1)
  if [[ -n $err ]]; then
    echo "pdftoppm complained about $name.pdf: $err" >&2
    return 1
  fi
  echo "$OUT/$name.png"
}

render top1-solid --layers TOP1 --solid
render top1-outline --layers TOP1 --outline
render bot1-solid --layers BOT1 --solid
render bot1-outline --layers BOT1 --outline
render bot1-solid-mirror --layers BOT1 --solid --mirror
render all-holes-density --layers "$ALL_LAYERS" --holes all --density --seed 1
render all-holes-by-layer --layers "$ALL_LAYERS" --holes by-layer --outline
render all-layer-colours --layers "$ALL_LAYERS" --layer-colours --holes all
