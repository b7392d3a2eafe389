#!/usr/bin/env bash
# Builds laytint, generates a large synthetic design of each mix (track-heavy, pad-heavy) into a
# temporary folder and prints one table a mix: each job of laytint-plot as a ratio to its floor
# measured in the same run (the floor: `wc -l` of the design plus a `cp` of the job's own
# output), its peak memory, and the target. The parts (the load-time scan, one layer pass) follow
# as ratios to `wc -l`. Each mix's table also compares the design with a revision: GNU diff,
# then laytint-diff's rows as ratios to `wc -l` of both (the summary also to GNU diff), with
# their peak memory against its bound. Crafted pairs follow (nets shifted on one repeated track,
# holes against an empty design). The temporary folder is removed at the end, whatever happens.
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
# --threads when set, e.g. 1 for a single-threaded comparison), LAYTINT_BENCH_ONLY (all, the
# default; diff: each mix's comparison rows and the crafted pairs, no laytint-plot job; crafted:
# the crafted pairs only).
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
ONLY=${LAYTINT_BENCH_ONLY:-all}
case $ONLY in
  all | diff | crafted) ;;
  *)
    echo "bench/run.sh: LAYTINT_BENCH_ONLY must be all, diff or crafted, not '$ONLY'" >&2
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
if [[ $ONLY == all ]]; then
  cmake --build "$BUILD" --target laytint-gen-design laytint-plot laytint-diff scan_bench \
    layer_pass_bench save_bench -j "$(nproc)" >/dev/null
else
  cmake --build "$BUILD" --target laytint-gen-design laytint-diff -j "$(nproc)" >/dev/null
fi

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

ALL_LAYERS=""
[[ $ONLY != all ]] || ALL_LAYERS=$("$BENCH/save_bench" --list-layers)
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
  JOBS+=("$(printf '%-46s %8s s %8s s %7s %7s  %-8s %s  load %s' "$name" "$(seconds "$best")" \
    "$(seconds "$floor")" "$ratio" "$([[ $target == - ]] && echo "-" || echo "<= $target")" \
    "$(verdict "$ratio" "$target")" "$(memory "$peak" -)" "$(load)")")
  LAST_BYTES=$out_bytes
}

# The one-minute load average as the run stands, printed beside each row: the machine may be
# shared, and a figure means little without it.
load() { cut -d ' ' -f 1 /proc/loadavg; }
# The memory column: the peak, then its bound (KiB; "-": none) and whether it is met.
memory() {
  if [[ $2 == - ]]; then
    printf '%8s MiB %18s' "$(mib "$1")" ""
  else
    printf '%8s MiB <= %7s %-7s' "$(mib "$1")" "$(mib "$2")" \
      "$(awk -v k="$1" -v b="$2" 'BEGIN { print (k <= b) ? "met" : "NOT met" }')"
  fi
}

# compare_runs OUTPUT STDOUT PROGRAM ARGUMENTS...: runs a comparison RUNS times (REPEAT unless set), its output file
# (if not -) removed before each run, its standard output to STDOUT; sets BEST_NS (the best wall
# time), PEAK_KIB (the first run's peak memory) and STATUS (other than 1, "changes found": the
# run that failed, and the others are not made).
compare_runs() {
  local output=$1 sink=$2 t0 t1
  shift 2
  BEST_NS="" PEAK_KIB=""
  for ((i = 0; i < ${RUNS:-$REPEAT}; i++)); do
    [[ $output == - ]] || rm -f "$output"
    t0=$(now_ns)
    STATUS=0
    /usr/bin/time -f '%M' -o "$WORK/rss" "$@" >"$sink" 2>"$WORK/err" || STATUS=$?
    t1=$(now_ns)
    ((STATUS == 1)) || return 0
    [[ -n $PEAK_KIB ]] || PEAK_KIB=$(tail -n 1 "$WORK/rss")
    if [[ -z $BEST_NS || $((t1 - t0)) -lt $BEST_NS ]]; then BEST_NS=$((t1 - t0)); fi
  done
}

# compare_row NAME TARGET FLOOR_NS MEMORY_BOUND_KIB: the row of the comparison just measured.
compare_row() {
  local ratio
  ratio=$(awk -v a="$BEST_NS" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  JOBS+=("$(printf '%-46s %8s s %8s s %7s %7s  %-8s %s  load %s' "$1" "$(seconds "$BEST_NS")" \
    "$(seconds "$3")" "$ratio" "$([[ $2 == - ]] && echo "-" || echo "<= $2")" \
    "$(verdict "$ratio" "$2")" "$(memory "$PEAK_KIB" "$4")" "$(load)")")
}

# gnu_diff_job NAME OLD NEW: GNU diff of the two designs into /dev/null (best of REPEAT), the
# yardstick of laytint-diff's summary; sets GNU_NS.
gnu_diff_job() {
  compare_runs - /dev/null diff "$2" "$3"
  if ((STATUS != 1)); then
    JOBS+=("$(printf '%-46s %s' "$1" "failed ($STATUS): $(head -n 1 "$WORK/err")")")
    GNU_NS=""
    return 0
  fi
  compare_row "$1" - "$BOTH_WC_NS" -
  GNU_NS=$BEST_NS
}

# diff_job NAME TARGET MEMORY_BOUND_KIB OUTPUT laytint-diff-arguments...: as job, for laytint-diff
# comparing two designs (exit status 1: changes found); the floor is wc -l of both designs
# (BOTH_WC_NS) plus a cp of the drawing, if any. Sets LAST_NS and LAST_PEAK_KIB (empty on failure).
diff_job() {
  local name=$1 target=$2 bound=$3 output=$4
  shift 4
  local cp_ns=0
  LAST_NS="" LAST_PEAK_KIB=""
  compare_runs "$output" "$WORK/diff-out" "$DIFF" "$@"
  if ((STATUS != 1)); then
    JOBS+=("$(printf '%-46s %s' "$name" "failed ($STATUS): $(head -n 1 "$WORK/err")")")
    rm -f "$output"
    return 0
  fi
  if [[ $output == *.pdf && -z ${NO_CHECK:-} ]]; then
    CHECKS+=("$name: $(qpdf --check "$output" >/dev/null 2>&1 && echo "qpdf --check clean" || echo "qpdf --check FAILED"), $(stat -c %s "$output") bytes")
  elif [[ $output != - ]]; then
    CHECKS+=("$name: $(stat -c %s "$output") bytes")
  fi
  if [[ $output != - ]]; then
    cp_ns=$(best_of "${RUNS:-$REPEAT}" cp "$output" "$WORK/copy")
    rm -f "$WORK/copy" "$output"
  fi
  CHECKS+=("$name: $(tail -n 1 "$WORK/diff-out")")
  compare_row "$name" "$target" $((BOTH_WC_NS + cp_ns)) "$bound"
  LAST_NS=$BEST_NS LAST_PEAK_KIB=$PEAK_KIB
}

# The bound of a summary's peak memory: 64 MiB and four times both designs' bytes, in KiB. A
# drawing may add 64 MiB to the summary's own peak (drawing_bound).
summary_bound() { echo $((64 * 1024 + 4 * ($(stat -c %s "$1") + $(stat -c %s "$2")) / 1024)); }
drawing_bound() { [[ -z $1 ]] && echo - || echo $(($1 + 64 * 1024)); }
# ratio_row NAME NUMERATOR_NS DENOMINATOR_NS TARGET: a row of one time against another.
ratio_row() {
  local ratio="-"
  [[ -z $2 || -z $3 ]] || ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  JOBS+=("$(printf '%-46s %8s   %8s   %7s %7s  %-8s' "$1" "" "" "$ratio" \
    "$([[ $4 == - ]] && echo "-" || echo "<= $4")" "$([[ $ratio == - ]] || verdict "$ratio" "$4")")")
}

# compare_pair OLD NEW: every comparison row of a pair of designs (the mixes' design and revision):
# GNU diff, the summary (and its ratio to GNU diff), the summary as JSON, the PDF and HTML
# drawings.
compare_pair() {
  local old=$1 new=$2 summary_ns summary_kib
  BOTH_WC_NS=$(($(best_of "$REPEAT" wc -l "$old") + $(best_of "$REPEAT" wc -l "$new")))
  gnu_diff_job "GNU diff A B >/dev/null (floor: wc -l both)" "$old" "$new"
  diff_job "laytint-diff --summary-only" 3 "$(summary_bound "$old" "$new")" - --summary-only \
    "$old" "$new"
  summary_ns=$LAST_NS summary_kib=$LAST_PEAK_KIB
  ratio_row "  --summary-only / GNU diff (wall time)" "$summary_ns" "$GNU_NS" 1.0
  diff_job "laytint-diff --summary-only --json FILE" - "$(summary_bound "$old" "$new")" \
    "$WORK/diff.json" --summary-only --json "$WORK/diff.json" "$old" "$new"
  diff_job "laytint-diff, PDF of the changed layers" - "$(drawing_bound "$summary_kib")" \
    "$WORK/diff.pdf" -o "$WORK/diff.pdf" "$old" "$new"
  diff_job "laytint-diff, HTML page of every layer" - "$(drawing_bound "$summary_kib")" \
    "$WORK/diff.html" -o "$WORK/diff.html" "$old" "$new"
}

# The sample: what compression does to a small board (the same for every mix).
if [[ $ONLY == all ]]; then
  SAMPLE_NS=$(best_of "$REPEAT" "$PLOT" -q -o "$WORK/sample.pdf" examples/sample.ORV)
  SAMPLE_BYTES=$(stat -c %s "$WORK/sample.pdf")
  if "$PLOT" -q --compress -o "$WORK/samplez.pdf" examples/sample.ORV 2>/dev/null; then
    SAMPLEZ_NS=$(best_of "$REPEAT" "$PLOT" -q --compress -o "$WORK/samplez.pdf" examples/sample.ORV)
    SAMPLEZ_BYTES=$(stat -c %s "$WORK/samplez.pdf")
  else
    SAMPLEZ_NS=0 SAMPLEZ_BYTES=0
  fi
  rm -f "$WORK/sample.pdf" "$WORK/samplez.pdf"
fi

echo
echo "laytint benchmarks of $([[ $ONLY == all ]] && echo "$PLOT and ")$DIFF, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, threads: ${LAYTINT_BENCH_THREADS:-as many as cores}"
echo "floor = wc -l of the design + cp of the job's own output, measured in this run; quick jobs best of $REPEAT"

# plot_jobs: the jobs of laytint-plot on the design (bench_mix's locals mix and design; sets its
# default_bytes, defaultz_bytes, all_bytes and allz_bytes).
plot_jobs() {
  echo "== $mix: laytint-plot --info" >&2
  job "laytint-plot --info (whole process)" 1.5 "$REPEAT" - --info "$design"
  echo "== $mix: default save" >&2
  job "default save (OUTLB, holes, title)" 4 "$REPEAT" "$WORK/default.pdf" -q -o "$WORK/default.pdf" "$design"
  default_bytes=$LAST_BYTES
  echo "== $mix: default save, compressed" >&2
  job "default save --compress" - "$REPEAT" "$WORK/defaultz.pdf" -q --compress -o "$WORK/defaultz.pdf" "$design"
  defaultz_bytes=$LAST_BYTES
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
  all_bytes=$LAST_BYTES
  echo "== $mix: every layer, holes, density, compressed" >&2
  job "all layers + holes + density --compress" - 1 "$WORK/allz.pdf" -q --compress \
    --layers "$ALL_LAYERS" --holes all --density --seed 1 -o "$WORK/allz.pdf" "$design"
  allz_bytes=$LAST_BYTES
}

# plot_parts: the load-time scan and one layer pass on the design, then the big design's peak
# memory (bench_mix's locals mix and design; sets its scan, pass, scan_ns, pass_ns, scan_check,
# present and big_row).
plot_parts() {
  # The parts, each against wc -l.
  echo "== $mix: ScanDesign, PlotLayerPass $FEW_LAYER" >&2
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
  local big_kib
  if [[ $BIG != none ]]; then
    echo "== $mix: generating $BIG, all-layer save's peak memory" >&2
    rm -f "$design"
    "$GEN" --size "$BIG" --seed "$SEED" --mix "$mix" -o "$WORK/big.ORV"
    /usr/bin/time -f '%M' -o "$WORK/rss" "$PLOT" "${THREADS[@]}" -q --layers "$ALL_LAYERS" --holes all \
      --density --seed 1 -o "$WORK/big.pdf" "$WORK/big.ORV" >/dev/null
    big_kib=$(tail -n 1 "$WORK/rss")
    big_row=$(printf '%-46s %8s   %8s   %7s %7s  %-8s %s  load %s' "peak memory, all layers, $BIG design" "" \
      "" "" "" "" "$(memory "$big_kib" $((64 * 1024)))" "$(load)")
    rm -f "$WORK/big.pdf" "$WORK/big.ORV"
  fi
}

table_head() {
  printf '%-46s %10s %10s %7s %7s  %-8s %12s %-17s %s\n' "job" "time" "floor" "ratio" "target" "" \
    "peak memory" "  bound" " load (1 min)"
}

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

  local default_bytes defaultz_bytes all_bytes allz_bytes scan pass scan_ns pass_ns scan_check
  local present big_row=""
  [[ $ONLY != all ]] || plot_jobs
  # A revision with a few hundred changes: every 3000th track of the data section moved by 1 mm.
  echo "== $mix: GNU diff and laytint-diff against a revision" >&2
  awk '/^#DATA/ { data = 1 } /^#RATS/ { data = 0 }
       data && /^LINE / && ++n % 3000 == 0 { $9 += 10000; $11 += 10000 } { print }' \
    ORS='\r\n' RS='\r\n' "$design" >"$WORK/revision.ORV"
  cat "$WORK/revision.ORV" >/dev/null
  compare_pair "$design" "$WORK/revision.ORV"
  rm -f "$WORK/revision.ORV"

  [[ $ONLY != all ]] || plot_parts
  rm -f "$design"

  echo
  echo "== mix: $mix"
  echo "design: $SIZE generated (seed $SEED, --mix $mix): $bytes bytes, $lines lines; wc -l $(seconds "$WC_NS") s (best of $REPEAT)"
  echo
  table_head
  for r in "${JOBS[@]}"; do echo "$r"; done
  [[ -z $big_row ]] || echo "$big_row"
  if [[ $ONLY != all ]]; then
    for c in "${CHECKS[@]}"; do echo "$c"; done
    return 0
  fi
  echo
  printf '%-46s %10s %10s %7s %7s  %-8s\n' "part" "time" "wc -l" "ratio" "target" ""
  local part ns ratio c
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
  for c in "${CHECKS[@]}"; do echo "$c"; done
}

# quadratic_pair BYTES OLD NEW: one track at one place, repeated on net after net until OLD holds
# about BYTES; NEW holds the same lines each on the next net. Every element of one cell is
# reassigned: a comparison that matched each against all its neighbours would take the square of
# their count.
quadratic_pair() {
  awk -v bytes="$1" -v old="$2" -v new="$3" 'BEGIN {
    ORS = "\r\n"
    print "#DATA" >old
    print "#DATA" >new
    for (k = 1; total < bytes; k++) {
      line = "LINE 1 0 0 " k " 80000000 3000 0 200000 200000 400000 200000"
      print line >old
      print "LINE 1 0 0 " k + 1 " 80000000 3000 0 200000 200000 400000 200000" >new
      total += length(line) + 2
    }
    print "#RATS" >old
    print "#RATS" >new
  }'
}

# holes_pair BYTES EMPTY HOLES: a design holding only its "#DATA" and "#RATS" lines, and one whose
# data section is about BYTES of drilled holes (SSS) spread over a 300 mm by 200 mm board: every
# hole is added, and each is drawn on every layer it goes through.
holes_pair() {
  printf '#DATA\r\n#RATS\r\n' >"$2"
  awk -v bytes="$1" 'BEGIN {
    ORS = "\r\n"
    print "#DATA"
    for (k = 0; total < bytes; k++) {
      line = sprintf("SSS 1 0 124 %x %x 0 0 0 0 7d00 0 7d0 a410 0",
                     (k * 7919) % 3000000, (k * 104729) % 2000000)
      print line
      total += length(line) + 2
    }
    print "#RATS"
  }' >"$3"
}

# crafted_pair NAME OLD NEW: the summary and the PDF drawing of a crafted pair, against wc -l of
# both and with their memory bounds; sets SUMMARY_NS. The drawing is made once and not read back:
# the holes' is about 180 times their bytes (every hole on every layer), its peak memory is what
# counts.
crafted_pair() {
  local name=$1 old=$2 new=$3 summary_kib
  cat "$old" "$new" >/dev/null
  BOTH_WC_NS=$(($(best_of "$REPEAT" wc -l "$old") + $(best_of "$REPEAT" wc -l "$new")))
  diff_job "$name, --summary-only" - "$(summary_bound "$old" "$new")" - --summary-only "$old" "$new"
  SUMMARY_NS=$LAST_NS summary_kib=$LAST_PEAK_KIB
  RUNS=1 NO_CHECK=1 diff_job "$name, PDF drawing (one run)" - "$(drawing_bound "$summary_kib")" \
    "$WORK/crafted.pdf" -q -o "$WORK/crafted.pdf" "$old" "$new"
  CHECKS+=("$name: $(stat -c %s "$old") and $(stat -c %s "$new") bytes, $(wc -l <"$new") lines")
  rm -f "$old" "$new"
}

# bench_crafted: the pairs made to be hard for a comparison, and their table.
bench_crafted() {
  JOBS=()
  CHECKS=()
  local small_ns large_ns
  echo "== crafted: one track on 10 MB and 100 MB of nets, each moved to the next net" >&2
  quadratic_pair 10000000 "$WORK/q-old.ORV" "$WORK/q-new.ORV"
  crafted_pair "nets shifted, 10 MB" "$WORK/q-old.ORV" "$WORK/q-new.ORV"
  small_ns=$SUMMARY_NS
  quadratic_pair 100000000 "$WORK/q-old.ORV" "$WORK/q-new.ORV"
  crafted_pair "nets shifted, 100 MB" "$WORK/q-old.ORV" "$WORK/q-new.ORV"
  large_ns=$SUMMARY_NS
  ratio_row "  100 MB / 10 MB summary (linear: 10)" "$large_ns" "$small_ns" -
  echo "== crafted: 2.7 MB and 27 MB of holes against an empty design" >&2
  holes_pair 2700000 "$WORK/h-old.ORV" "$WORK/h-new.ORV"
  crafted_pair "holes added, 2.7 MB" "$WORK/h-old.ORV" "$WORK/h-new.ORV"
  holes_pair 27000000 "$WORK/h-old.ORV" "$WORK/h-new.ORV"
  crafted_pair "holes added, 27 MB" "$WORK/h-old.ORV" "$WORK/h-new.ORV"

  echo
  echo "== crafted pairs (floor: wc -l of both designs + cp of the drawing)"
  echo
  table_head
  for r in "${JOBS[@]}"; do echo "$r"; done
  echo
  for c in "${CHECKS[@]}"; do echo "$c"; done
}

if [[ $ONLY != crafted ]]; then
  for mix in "${MIXES[@]}"; do bench_mix "$mix"; done
fi
bench_crafted

[[ $ONLY == all ]] || exit 0
echo
echo "sample (examples/sample.ORV), default save: $SAMPLE_BYTES bytes in $(seconds "$SAMPLE_NS") s;" \
  "--compress: $SAMPLEZ_BYTES bytes ($(awk -v a="$SAMPLEZ_BYTES" -v b="$SAMPLE_BYTES" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')) in $(seconds "$SAMPLEZ_NS") s"
