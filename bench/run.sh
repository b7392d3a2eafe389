#!/usr/bin/env bash
# Builds laytint, generates a large synthetic design into a temporary folder and prints, in one
# run, the time of each large-file path beside `wc -l` on the same file, with the ratio and the
# target. The temporary folder is removed at the end, whatever happens.
#
#   bash bench/run.sh
#
# Environment: LAYTINT_BUILD_DIR (default build), LAYTINT_BENCH_SIZE (default 200M, at least
# 200M for the figures that count), LAYTINT_BENCH_SEED (1), LAYTINT_BENCH_LAYER (TOP13: the
# layer given only a few records), LAYTINT_BENCH_TMP (where the temporary folder goes).
set -euo pipefail
trap 'echo "bench/run.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."

BUILD=${LAYTINT_BUILD_DIR:-build}
SIZE=${LAYTINT_BENCH_SIZE:-200M}
SEED=${LAYTINT_BENCH_SEED:-1}
FEW_LAYER=${LAYTINT_BENCH_LAYER:-TOP13}
REPEAT=3  # the quick measurements take the best of this many runs

echo "== building into $BUILD" >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target laytint-gen-design laytint-plot scan_bench layer_pass_bench \
  save_bench -j "$(nproc)" >/dev/null

GEN=$BUILD/tools/laytint-gen-design
PLOT=$BUILD/laytint-plot
BENCH=$BUILD/bench

WORK=$(mktemp -d "${LAYTINT_BENCH_TMP:-${TMPDIR:-/tmp}}/laytint-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
DESIGN=$WORK/bench.ORV

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
# Best wall time of N runs of a command, in nanoseconds; its output is dropped.
best_of() {
  local n=$1 best="" t0 t1
  shift
  for ((i = 0; i < n; i++)); do
    t0=$(now_ns)
    "$@" >/dev/null
    t1=$(now_ns)
    if [[ -z $best || $((t1 - t0)) -lt $best ]]; then best=$((t1 - t0)); fi
  done
  echo "$best"
}
# The value of key=value in a benchmark program's output.
value() { sed -n "s/^$1=//p" <<<"$2"; }
to_ns() { awk -v s="$1" 'BEGIN { printf "%d", s * 1e9 }'; }

ROWS=()
# row NAME TIME_NS BASE_NS TARGET NOTE
row() {
  local ratio verdict
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  verdict=$(awk -v r="$ratio" -v t="$4" 'BEGIN { print (r <= t) ? "met" : "NOT met" }')
  ROWS+=("$(printf '%-44s %9s s %9s s %8s %7s  %-8s %s' "$1" "$(seconds "$2")" "$(seconds "$3")" \
    "$ratio" "<= $4" "$verdict" "$5")")
}

echo "== generating $SIZE (seed $SEED, $FEW_LAYER with few records)" >&2
t0=$(now_ns)
"$GEN" --size "$SIZE" --seed "$SEED" --few-layer "$FEW_LAYER" --few-count 20 -o "$DESIGN"
GEN_NS=$(($(now_ns) - t0))
cat "$DESIGN" >/dev/null  # every reader below finds the file in the page cache
BYTES=$(stat -c %s "$DESIGN")
LINES=$(wc -l <"$DESIGN")

WC_NS=$(best_of "$REPEAT" wc -l "$DESIGN")
START_NS=$(best_of "$REPEAT" /bin/true)

# 1. Load-time scan.
echo "== ScanDesign" >&2
SCAN=$("$BENCH/scan_bench" "$DESIGN" "$REPEAT")
SCAN_NS=$(to_ns "$(value scan_seconds "$SCAN")")
row "ScanDesign" "$SCAN_NS" "$WC_NS" 1.0 "best of $REPEAT"
# The generated board spans 300 x 200 mm plus its dimension lines: check the scan agrees.
SCAN_CHECK=$(awk -v a="$(value min_x "$SCAN")" -v b="$(value max_x "$SCAN")" \
  -v c="$(value min_y "$SCAN")" -v d="$(value max_y "$SCAN")" \
  'BEGIN { print (a >= 0 && a <= 100000 && b >= 3000000 && b <= 3100000 &&
                  c >= 0 && c <= 100000 && d >= 2000000 && d <= 2100000) ? "plausible" : "IMPLAUSIBLE" }')
PRESENT=$(value present "$SCAN")
[[ ",$PRESENT," == *",$FEW_LAYER,"* ]] || SCAN_CHECK="IMPLAUSIBLE ($FEW_LAYER not marked)"

# 2. One layer pass, for the layer with few records.
echo "== PlotLayerPass $FEW_LAYER" >&2
PASS=$("$BENCH/layer_pass_bench" "$DESIGN" "$FEW_LAYER" "$WORK/pass.content" "$REPEAT")
PASS_NS=$(to_ns "$(value pass_seconds "$PASS")")
row "PlotLayerPass $FEW_LAYER" "$PASS_NS" "$WC_NS" 1.0 \
  "best of $REPEAT, $(value content_bytes "$PASS") content bytes"
rm -f "$WORK/pass.content"

# laytint-plot when it converts (it writes the sample's PDF), else the same save in-process.
PLOT_WORKS=no
if "$PLOT" -q -o "$WORK/probe.pdf" examples/sample.ORV >/dev/null 2>&1 && [[ -s $WORK/probe.pdf ]]; then
  PLOT_WORKS=yes
fi
rm -f "$WORK/probe.pdf"

# 3. A default save: OUTLB, solid display, holes, title block.
echo "== default save" >&2
if [[ $PLOT_WORKS == yes ]]; then
  DEFAULT_NS=$(best_of "$REPEAT" "$PLOT" -q -o "$WORK/default.pdf" "$DESIGN")
  HOW="laytint-plot, load included, best of $REPEAT"
else
  OUT=$("$BENCH/save_bench" "$DESIGN" "$WORK/default.pdf")
  DEFAULT_NS=$(to_ns "$(value total_seconds "$OUT")")
  HOW="save_bench (laytint-plot not working yet), load included"
fi
row "default save (OUTLB, holes)" "$DEFAULT_NS" "$WC_NS" 2.0 "$HOW"
# Where the default save's time goes, measured in-process.
PARTS=$("$BENCH/save_bench" "$DESIGN" "$WORK/default.pdf")
DEFAULT_PARTS="load (scan + net table) $(value load_seconds "$PARTS") s, SavePdf $(value save_seconds "$PARTS") s"
rm -f "$WORK/default.pdf"

# 4. Every layer a window box selects, holes, density map.
echo "== save of every layer with holes and density" >&2
ALL_LAYERS=$("$BUILD/bench/save_bench" --list-layers)
t0=$(now_ns)
if [[ $PLOT_WORKS == yes ]]; then
  /usr/bin/time -f '%M' -o "$WORK/rss" "$PLOT" -q --layers "$ALL_LAYERS" --holes all --density \
    --seed 1 -o "$WORK/all.pdf" "$DESIGN" >/dev/null
  HOW="laytint-plot, load and density grid included"
else
  /usr/bin/time -f '%M' -o "$WORK/rss" "$BENCH/save_bench" "$DESIGN" "$WORK/all.pdf" \
    --layers all --holes all --density --seed 1 >/dev/null
  HOW="save_bench, load and density grid included"
fi
ALL_NS=$(($(now_ns) - t0))
RSS_KIB=$(tail -n 1 "$WORK/rss")
PDF_BYTES=$(stat -c %s "$WORK/all.pdf")
PDF_CHECK=$(qpdf --check "$WORK/all.pdf" >/dev/null 2>&1 && echo "qpdf --check clean" || echo "qpdf --check FAILED")
t0=$(now_ns)
cp "$WORK/all.pdf" "$WORK/copy.pdf"
CP_NS=$(($(now_ns) - t0))
rm -f "$WORK/all.pdf" "$WORK/copy.pdf"
row "save of all $(tr ',' '\n' <<<"$ALL_LAYERS" | wc -l) layers + holes + density" "$ALL_NS" \
  "$((WC_NS + CP_NS))" 1.5 "base: wc -l + cp of the PDF; $HOW"

RSS_MIB=$(awk -v k="$RSS_KIB" 'BEGIN { printf "%.1f", k / 1024 }')
RSS_OK=$(awk -v k="$RSS_KIB" 'BEGIN { print (k <= 64 * 1024) ? "met" : "NOT met" }')

echo
echo "laytint benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
echo "design: $SIZE generated (seed $SEED) in $(seconds "$GEN_NS") s: $BYTES bytes, $LINES lines"
echo "scan of the generated design: $SCAN_CHECK; extents x $(value min_x "$SCAN")..$(value max_x "$SCAN")," \
  "y $(value min_y "$SCAN")..$(value max_y "$SCAN"); layers marked: $PRESENT"
echo "wc -l: $(seconds "$WC_NS") s (best of $REPEAT); cp of the all-layer PDF ($PDF_BYTES bytes): $(seconds "$CP_NS") s"
echo "default save, in-process (save_bench): $DEFAULT_PARTS"
echo "starting a process (/bin/true) takes $(seconds "$START_NS") s here; wc -l, cp and laytint-plot include it," \
  "the in-process figures do not"
echo
printf '%-44s %11s %11s %8s %7s  %-8s %s\n' "measurement" "time" "baseline" "ratio" "target" "" "how"
for r in "${ROWS[@]}"; do echo "$r"; done
printf '%-44s %11s %11s %8s %7s  %-8s %s\n' "peak memory, all-layer save" "$RSS_MIB MiB" "" "" "<= 64" \
  "$RSS_OK" "max RSS (/usr/bin/time); $PDF_CHECK"
