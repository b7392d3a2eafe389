#!/usr/bin/env bash
# Builds laytint, generates a large synthetic design of each mix (track-heavy, pad-heavy) into a
# temporary folder and prints one table a mix: each job of laytint-plot as a ratio to its floor
# measured in the same run (the floor: `wc -l` of the design plus a `cp` of the job's own
# output), its peak memory, and the target. The parts (the load-time scan, one layer pass) follow
# as ratios to `wc -l`. The temporary folder is removed at the end, whatever happens.
#
#   bash bench/run.sh
#
# Environment: LAYTINT_BUILD_DIR (default build), LAYTINT_BENCH_SIZE (default 200M, at least
# 200M for the figures that count), LAYTINT_BENCH_MIX (both, the default: a table for the
# track-heavy design, then one for the pad-heavy one; tracks or pads: that table only),
# LAYTINT_BENCH_SEED (1), LAYTINT_BENCH_LAYER (TOP13: the layer given only a few records),
# LAYTINT_BENCH_TMP (where the temporary folder goes), LAYTINT_BENCH_PLOT (a laytint-plot to
# measure instead of the one built, e.g. an older one for a before-and-after table),
# LAYTINT_BENCH_BIG (default 1G; the design of each mix whose all-layer save's peak memory is
# measured too; "none" leaves it out), LAYTINT_BENCH_THREADS (passed to laytint-plot as
# --threads when set, e.g. 1 for a single-threaded comparison).
set -euo pipefail
trap 'echo "bench/run.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
cd "$(dirname "$0")/.."

BUILD=${LAYTINT_BUILD_DIR:-build}
SIZE=${LAYTINT_BENCH_SIZE:-200M}
SEED=${LAYTINT_BENCH_SEED:-1}
MIX=${LAYTINT_BENCH_MIX:-both}
case $MIX in
  both) MIXES=(tracks pads) ;;
  tracks | pads) MIXES=("$MIX") ;;
  *)
    echo "bench/run.sh: LAYTINT_BENCH_MIX must be tracks, pads or both, not '$MIX'" >&2
    exit 2
    ;;
esac
FEW_LAYER=${LAYTINT_BENCH_LAYER:-TOP13}
BIG=${LAYTINT_BENCH_BIG:-1G}
REPEAT=3  # the quick measurements take the best of this many runs
THREADS=()
if [[ -n ${LAYTINT_BENCH_THREADS:-} ]]; then THREADS=(--threads "$LAYTINT_BENCH_THREADS"); fi

echo "== building into $BUILD" >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target laytint-gen-design laytint-plot laytint-diff scan_bench \
  layer_pass_bench save_bench -j "$(nproc)" >/dev/null

GEN=$BUILD/tools/laytint-gen-design
PLOT=${LAYTINT_BENCH_PLOT:-$BUILD/laytint-plot}
DIFF=$BUILD/laytint-diff
BENCH=$BUILD/bench

WORK=$(mktemp -d "${LAYTINT_BENCH_TMP:-${TMPDIR:-/tmp}}/laytint-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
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
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (t == "-") ? "" : (r <= t) ? "met" : "NOT met" }'; }

ALL_LAYERS=$("$BENCH/save_bench" --list-layers)
[[ -z ${LAYTINT_BENCH_THREADS:-} ]] || "$PLOT" --help | grep -q -- --threads || THREADS=()
CHECK_LAYERS=TOP1,BOT1,SILK1A,SILK1B,STOPUA,STOPLB,OUTLB

# job NAME TARGET RUNS OUTPUT laytint-plot-arguments...: times the job (best of RUNS, the peak
# memory of the first), then the floor: wc -l + cp of the job's output (none for --info). Adds a
# row to JOBS and a line to CHECKS; WC_NS is the current design's wc -l.
job() {
  local name=$1 target=$2 runs=$3 output=$4
  shift 4
  local best="" t0 t1 peak="" cp_ns=0 out_bytes=0
  for ((i = 0; i < runs; i++)); do
    rm -f "$output"
    t0=$(now_ns)
    if ! /usr/bin/time -f '%M' -o "$WORK/rss" "$PLOT" "${THREADS[@]}" "$@" >/dev/null 2>"$WORK/err"; then
      # An older laytint-plot (a comparison run) may not know the job's options.
      JOBS+=("$(printf '%-46s %s' "$name" "failed: $(head -n 1 "$WORK/err")")")
      LAST_BYTES=0
      rm -f "$output"
      return 0
    fi
    t1=$(now_ns)
    [[ -n $peak ]] || peak=$(tail -n 1 "$WORK/rss")
    if [[ -z $best || $((t1 - t0)) -lt $best ]]; then best=$((t1 - t0)); fi
  done
  if [[ $output != - ]]; then
    out_bytes=$(stat -c %s "$output")
    CHECKS+=("$name: $(qpdf --check "$output" >/dev/null 2>&1 && echo "qpdf --check clean" || echo "qpdf --check FAILED"), $out_bytes bytes")
    cp_ns=$(best_of "$([[ $runs -gt 1 ]] && echo "$REPEAT" || echo 1)" cp "$output" "$WORK/copy")
    rm -f "$WORK/copy" "$output"
  fi
  local floor=$((WC_NS + cp_ns)) ratio
  ratio=$(awk -v a="$best" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
  JOBS+=("$(printf '%-46s %8s s %8s s %7s %7s  %-8s %8s MiB' "$name" "$(seconds "$best")" \
    "$(seconds "$floor")" "$ratio" "$([[ $target == - ]] && echo "-" || echo "<= $target")" \
    "$(verdict "$ratio" "$target")" "$(mib "$peak")")")
  LAST_BYTES=$out_bytes
}

# diff_job NAME TARGET OUTPUT laytint-diff-arguments...: as job, for laytint-diff comparing the
# design with its revision (exit status 1: changes found); the floor is wc -l of both designs
# (BOTH_WC_NS) plus a cp of the drawing, if any.
diff_job() {
  local name=$1 target=$2 output=$3
  shift 3
  local best="" t0 t1 peak="" cp_ns=0 status
  for ((i = 0; i < REPEAT; i++)); do
    rm -f "$output"
    t0=$(now_ns)
    status=0
    /usr/bin/time -f '%M' -o "$WORK/rss" "$DIFF" "$@" >"$WORK/diff-out" 2>"$WORK/err" || status=$?
    t1=$(now_ns)
    if ((status != 1)); then
      JOBS+=("$(printf '%-46s %s' "$name" "failed ($status): $(head -n 1 "$WORK/err")")")
      rm -f "$output"
      return 0
    fi
    [[ -n $peak ]] || peak=$(tail -n 1 "$WORK/rss")
    if [[ -z $best || $((t1 - t0)) -lt $best ]]; then best=$((t1 - t0)); fi
  done
  if [[ $output == *.pdf ]]; then
    CHECKS+=("$name: $(qpdf --check "$output" >/dev/null 2>&1 && echo "qpdf --check clean" || echo "qpdf --check FAILED"), $(stat -c %s "$output") bytes")
  elif [[ $output != - ]]; then
    CHECKS+=("$name: $(stat -c %s "$output") bytes")
  fi
  if [[ $output != - ]]; then
    cp_ns=$(best_of "$REPEAT" cp "$output" "$WORK/copy")
    rm -f "$WORK/copy" "$output"
  fi
  CHECKS+=("$name: $(tail -n 1 "$WORK/diff-out")")
  local floor=$((BOTH_WC_NS + cp_ns)) ratio
  ratio=$(awk -v a="$best" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')
  JOBS+=("$(printf '%-46s %8s s %8s s %7s %7s  %-8s %8s MiB' "$name" "$(seconds "$best")" \
    "$(seconds "$floor")" "$ratio" "$([[ $target == - ]] && echo "-" || echo "<= $target")" \
    "$(verdict "$ratio" "$target")" "$(mib "$peak")")")
}

# The sample: what compression does to a small board (the same for every mix).
SAMPLE_NS=$(best_of "$REPEAT" "$PLOT" -q -o "$WORK/sample.pdf" examples/sample.ORV)
SAMPLE_BYTES=$(stat -c %s "$WORK/sample.pdf")
if "$PLOT" -q --compress -o "$WORK/samplez.pdf" examples/sample.ORV 2>/dev/null; then
  SAMPLEZ_NS=$(best_of "$REPEAT" "$PLOT" -q --compress -o "$WORK/samplez.pdf" examples/sample.ORV)
  SAMPLEZ_BYTES=$(stat -c %s "$WORK/samplez.pdf")
else
  SAMPLEZ_NS=0 SAMPLEZ_BYTES=0
fi
rm -f "$WORK/sample.pdf" "$WORK/samplez.pdf"

echo
echo "laytint benchmarks of $PLOT, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, threads: ${LAYTINT_BENCH_THREADS:-as many as cores}"
echo "floor = wc -l of the design + cp of the job's own output, measured in this run; quick jobs best of $REPEAT"

# bench_mix MIX: generates a design of that mix, measures every job and part on it and prints its
# table. The design and every output are removed before it returns.
bench_mix() {
  local mix=$1
  local design=$WORK/bench-$mix.ORV
  JOBS=()
  CHECKS=()
  echo "== $mix: generating $SIZE (seed $SEED, $FEW_LAYER with few records)" >&2
  "$GEN" --size "$SIZE" --seed "$SEED" --mix "$mix" --few-layer "$FEW_LAYER" --few-count 20 \
    -o "$design"
  cat "$design" >/dev/null  # every reader below finds the file in the page cache
  local bytes lines
  bytes=$(stat -c %s "$design")
  lines=$(wc -l <"$design")
  WC_NS=$(best_of "$REPEAT" wc -l "$design")

  echo "== $mix: laytint-plot --info" >&2
  job "laytint-plot --info (whole process)" 1.5 "$REPEAT" - --info "$design"
  echo "== $mix: default save" >&2
  job "default save (OUTLB, holes, title)" 4 "$REPEAT" "$WORK/default.pdf" -q -o "$WORK/default.pdf" "$design"
  local default_bytes=$LAST_BYTES
  echo "== $mix: default save, compressed" >&2
  job "default save --compress" - "$REPEAT" "$WORK/defaultz.pdf" -q --compress -o "$WORK/defaultz.pdf" "$design"
  local defaultz_bytes=$LAST_BYTES
  echo "== $mix: a page per layer" >&2
  job "--pages per-layer (7 layers, holes)" - 1 "$WORK/pages.pdf" -q --pages per-layer \
    --layers "$CHECK_LAYERS" -o "$WORK/pages.pdf" "$design"
  # The key placed where it covers nothing: every pass notes its ink. The same save without the
  # key beside it, for the cost.
  echo "== $mix: a page per layer in layer colours, with and without the key" >&2
  job "  the same --layer-colours" - 1 "$WORK/pages.pdf" -q --pages per-layer --layer-colours \
    --layers "$CHECK_LAYERS" -o "$WORK/pages.pdf" "$design"
  job "  the same --layer-colours --legend" - 1 "$WORK/pages.pdf" -q --pages per-layer \
    --layer-colours --legend --layers "$CHECK_LAYERS" -o "$WORK/pages.pdf" "$design"
  echo "== $mix: every layer, holes, density" >&2
  job "all $(tr ',' '\n' <<<"$ALL_LAYERS" | wc -l) layers + holes + density" 2.5 1 "$WORK/all.pdf" -q \
    --layers "$ALL_LAYERS" --holes all --density --seed 1 -o "$WORK/all.pdf" "$design"
  local all_bytes=$LAST_BYTES
  echo "== $mix: every layer, holes, density, compressed" >&2
  job "all layers + holes + density --compress" - 1 "$WORK/allz.pdf" -q --compress \
    --layers "$ALL_LAYERS" --holes all --density --seed 1 -o "$WORK/allz.pdf" "$design"
  local allz_bytes=$LAST_BYTES
  # A revision with a few hundred changes: every 3000th track of the data section moved by 1 mm.
  echo "== $mix: laytint-diff against a revision" >&2
  awk '/^#DATA/ { data = 1 } /^#RATS/ { data = 0 }
       data && /^LINE / && ++n % 3000 == 0 { $9 += 10000; $11 += 10000 } { print }' \
    ORS='\r\n' RS='\r\n' "$design" >"$WORK/revision.ORV"
  BOTH_WC_NS=$((WC_NS + $(best_of "$REPEAT" wc -l "$WORK/revision.ORV")))
  diff_job "laytint-diff --summary-only (floor: wc -l both)" 3 - --summary-only "$design" \
    "$WORK/revision.ORV"
  diff_job "laytint-diff, PDF of the changed layers" - "$WORK/diff.pdf" -o "$WORK/diff.pdf" \
    "$design" "$WORK/revision.ORV"
  diff_job "laytint-diff, HTML page of every layer" - "$WORK/diff.html" -o "$WORK/diff.html" \
    "$design" "$WORK/revision.ORV"
  rm -f "$WORK/revision.ORV"

  # The parts, each against wc -l.
  echo "== $mix: ScanDesign, PlotLayerPass $FEW_LAYER" >&2
  local scan pass scan_ns pass_ns scan_check present
  scan=$("$BENCH/scan_bench" "$design" "$REPEAT")
  scan_ns=$(to_ns "$(value scan_seconds "$scan")")
  pass=$("$BENCH/layer_pass_bench" "$design" "$FEW_LAYER" "$WORK/pass.content" "$REPEAT")
  pass_ns=$(to_ns "$(value pass_seconds "$pass")")
  rm -f "$WORK/pass.content"
  scan_check=$(awk -v a="$(value min_x "$scan")" -v b="$(value max_x "$scan")" \
    -v c="$(value min_y "$scan")" -v d="$(value max_y "$scan")" \
    'BEGIN { print (a >= 0 && a <= 100000 && b >= 3000000 && b <= 3100000 &&
                    c >= 0 && c <= 100000 && d >= 2000000 && d <= 2100000) ? "plausible" : "IMPLAUSIBLE" }')
  present=$(value present "$scan")
  [[ ",$present," == *",$FEW_LAYER,"* ]] || scan_check="IMPLAUSIBLE ($FEW_LAYER not marked)"

  # The big design: only the all-layer save's peak memory counts (its output is removed at once).
  local big_row="" big_kib
  if [[ $BIG != none ]]; then
    echo "== $mix: generating $BIG, all-layer save's peak memory" >&2
    rm -f "$design"
    "$GEN" --size "$BIG" --seed "$SEED" --mix "$mix" -o "$WORK/big.ORV"
    /usr/bin/time -f '%M' -o "$WORK/rss" "$PLOT" "${THREADS[@]}" -q --layers "$ALL_LAYERS" --holes all \
      --density --seed 1 -o "$WORK/big.pdf" "$WORK/big.ORV" >/dev/null
    big_kib=$(tail -n 1 "$WORK/rss")
    big_row=$(printf '%-46s %8s   %8s   %7s %7s  %-8s %8s MiB' "peak memory, all layers, $BIG design" "" "" "" \
      "<= 64" "$(awk -v k="$big_kib" 'BEGIN { print (k <= 64 * 1024) ? "met" : "NOT met" }')" "$(mib "$big_kib")")
    rm -f "$WORK/big.pdf" "$WORK/big.ORV"
  fi
  rm -f "$design"

  echo
  echo "== mix: $mix"
  echo "design: $SIZE generated (seed $SEED, --mix $mix): $bytes bytes, $lines lines; wc -l $(seconds "$WC_NS") s (best of $REPEAT)"
  echo
  printf '%-46s %10s %10s %7s %7s  %-8s %12s\n' "job" "time" "floor" "ratio" "target" "" "peak memory"
  for r in "${JOBS[@]}"; do echo "$r"; done
  [[ -z $big_row ]] || echo "$big_row"
  echo
  printf '%-46s %10s %10s %7s %7s  %-8s\n' "part" "time" "wc -l" "ratio" "target" ""
  local part ns ratio
  for part in "ScanDesign:$scan_ns" "PlotLayerPass $FEW_LAYER ($(value content_bytes "$pass") bytes):$pass_ns"; do
    ns=${part##*:}
    ratio=$(awk -v a="$ns" -v b="$WC_NS" 'BEGIN { printf "%.2f", a / b }')
    printf '%-46s %8s s %8s s %7s %7s  %-8s\n' "${part%:*}" "$(seconds "$ns")" "$(seconds "$WC_NS")" \
      "$ratio" "<= 1.0" "$(verdict "$ratio" 1.0)"
  done
  echo
  echo "compression (zlib level 1): default save $default_bytes -> $defaultz_bytes bytes" \
    "($(awk -v a="$defaultz_bytes" -v b="$default_bytes" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')), all layers" \
    "$all_bytes -> $allz_bytes bytes ($(awk -v a="$allz_bytes" -v b="$all_bytes" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'))"
  echo "scan of the generated design: $scan_check; layers marked: $present"
  local c
  for c in "${CHECKS[@]}"; do echo "$c"; done
}

for mix in "${MIXES[@]}"; do bench_mix "$mix"; done

echo
echo "sample (examples/sample.ORV), default save: $SAMPLE_BYTES bytes in $(seconds "$SAMPLE_NS") s;" \
  "--compress: $SAMPLEZ_BYTES bytes ($(awk -v a="$SAMPLEZ_BYTES" -v b="$SAMPLE_BYTES" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')) in $(seconds "$SAMPLEZ_NS") s"
