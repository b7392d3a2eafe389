#!/usr/bin/env bash
# Writes the golden PDFs of tests/data/sample/ afresh: the sample design saved with each row of
# options.tsv by the laytint-plot of the build folder. Run it only when an output is meant to
# change, and say why in the commit; the end-to-end tests compare the saves to these bytes.
#
#   bash scripts/regenerate-goldens.sh        (LAYTINT_BUILD_DIR, default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${LAYTINT_BUILD_DIR:-build}
cmake --build "$BUILD" --target laytint-plot >/dev/null
PLOT=$PWD/$BUILD/laytint-plot
GOLDEN=$PWD/tests/data/sample
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cp examples/sample.ORV "$WORK/"
while IFS=$'\t' read -r name options; do
  [[ -z $name || $name == \#* ]] && continue
  eval "\"\$PLOT\" --quiet $options -o \"\$WORK/\$name\" \"\$WORK/sample.ORV\""
  cp "$WORK/$name" "$GOLDEN/$name"
  echo "$name"
done <"$GOLDEN/options.tsv"
