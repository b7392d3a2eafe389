#!/usr/bin/env bash
# Writes the golden PDFs and SVGs of tests/data/sample/ afresh: the sample design saved with each
# row of options.tsv by the laytint-plot of the build folder. Run it only when an output is meant
# to change, and say why in the commit; the end-to-end tests compare the saves to these bytes.
# Rows marked "mismatch" (the comparison's negative controls) make no golden.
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
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  # Fields split at each tab (read would merge the tabs around empty options).
  name=${line%%$'\t'*}
  rest=${line#"$name"}
  rest=${rest#$'\t'}
  options=${rest%%$'\t'*}
  mark=${rest#"$options"}
  mark=${mark#$'\t'}
  [[ $mark == mismatch ]] && continue
  if [[ -n $mark ]]; then
    echo "options.tsv: '$name': unknown mark '$mark'" >&2
    exit 1
  fi
  eval "\"\$PLOT\" --quiet $options -o \"\$WORK/\$name\" \"\$WORK/sample.ORV\""
  # The file is what its name says: the test saves to a name of the same ending.
  case $name in
    *.svg) expected='<?xml ' ;;
    *.PDF) expected='%PDF-' ;;
    *) echo "options.tsv: '$name': neither .PDF nor .svg" >&2; exit 1 ;;
  esac
  if [[ $(head -c ${#expected} "$WORK/$name") != "$expected" ]]; then
    echo "options.tsv: '$name': the options made no ${name##*.} file" >&2
    exit 1
  fi
  cp "$WORK/$name" "$GOLDEN/$name"
  echo "$name"
done <"$GOLDEN/options.tsv"
