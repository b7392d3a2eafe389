#!/usr/bin/env bash
# Runs the libFuzzer targets of fuzz/ against the corpus of tests/data/corpus.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   fuzz one target (save, scan, number, diff) or all
#                                            in turn, SECONDS each (default 60)
#   scripts/fuzz.sh merge                    minimise what the runs found and write it back into
#                                            tests/data/corpus/fuzz (designs only, see README there)
#   scripts/fuzz.sh replay FILE...           run the targets once over the given inputs
#   scripts/fuzz.sh coverage [TARGET|all] [kept]
#                                            replay the seeds made from tests/data/corpus (and
#                                            with "kept" what the runs kept too) through the
#                                            target or all of them, built with clang's
#                                            source-based coverage (build-fuzz-coverage/, preset
#                                            "fuzz-coverage"), and print the regions and branches
#                                            covered of each folder of src/
#
# Installs clang (scripts/install-deps.sh --fuzz), configures and builds build-fuzz/ (CMake
# preset "fuzz"). Working corpora, crashes and logs live under $FUZZ_DIR (default
# ${TMPDIR:-/tmp}/laytint-fuzz) and persist between runs; every run first seeds them afresh from
# tests/data/corpus and examples/. A crash is saved as $FUZZ_DIR/crashes/<target>/crash-*; the
# script then exits 1. $FUZZ_FLAGS goes to libFuzzer as well (e.g. FUZZ_FLAGS=-len_control=0 to
# try inputs of the full 4 KiB at once).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${FUZZ_DIR:-${TMPDIR:-/tmp}/laytint-fuzz}
corpus_src=$root/tests/data/corpus
max_len=4096
targets_all=(save scan number diff)
# A short quarantine keeps freed memory warm: each input frees what it allocated long before
# 16 MiB more come by, and the fuzzer runs about twice as fast as with the default 256 MiB.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16}

binary() { echo "$root/build-fuzz/fuzz/${1}_fuzz"; }

build() {
  bash scripts/install-deps.sh --fuzz
  if [ ! -f build-fuzz/build.ninja ]; then cmake --preset fuzz >/dev/null; fi
  cmake --build build-fuzz -j 2 --target save_fuzz scan_pieces_fuzz number_fuzz diff_fuzz \
    laytint-plot
}

# The fuzz target of a short name.
target_of() {
  case "$1" in
    save) echo save ;;
    scan) echo scan_pieces ;;
    number) echo number ;;
    diff) echo diff ;;
    *) echo "fuzz.sh: unknown target '$1' (save, scan, number, diff)" >&2; exit 2 ;;
  esac
}

# Design files of the corpus and the examples that fit the inputs' size.
designs() {
  find "$corpus_src" "$root/examples" -type f -name '*.ORV' -size -$((max_len + 1))c | sort
}

# Writes the bytes given as octal escapes ("\010\001") and then the file `$2` to `$3`.
prefixed() { { printf "$1"; cat "$2"; } >"$3"; }
# Writes the choice byte `$1` (an octal escape), the length of the file `$2` in two bytes (low
# first), then the files `$2` and `$3`, to `$4`.
paired() {
  local length
  length=$(stat -c %s "$2")
  { printf "$1\\$(printf '%03o' $((length & 255)))\\$(printf '%03o' $((length >> 8 & 255)))"
    cat "$2" "$3"; } >"$4"
}

# Seeds for each target from the corpus designs: the save with a few sets of choices in front
# (see the byte layout at the top of fuzz/save_fuzz.cpp), the scan with no cut and with cuts, the
# number readers with the designs' distinct fields, the comparison with pairs of designs (a
# design and itself, a design and the next one, drawn or not; fuzz/diff_fuzz.cpp).
seed() {
  local t=$1 dir=$work/seed/$1
  rm -rf "$dir"
  mkdir -p "$dir"
  local n=0 f
  case "$t" in
    save)
      # The outputs and their options (byte 6), two of them in turn for each design: every
      # format, pages, key, scale bar, exact scale and embedded font, on disk or in memory, some
      # saved twice to compare with the passes drawn in order. A page for each layer on five layers (TOP1, BOT1, SILK1A,
      # OUTLB, RATSB), not all sixteen: a save of sixteen pages, twice, takes seconds.
      local outputs=(
        '\121\030\010\000\002\007\016 svg-pages-layer-key'
        '\377\377\004\000\000\007\033 html-net-key-ruler'
        '\121\030\010\000\002\007\035 compressed-pages-key-ruler'
        '\377\377\004\000\000\007\110 font-net-key'
        '\377\377\000\000\000\007\162 svg-font-ruler-exact'
        '\001\010\000\000\002\007\165 compressed-pages-font-ruler-exact'
        '\377\377\010\000\002\007\013 html-layer-key'
        '\121\030\110\000\000\007\014 pages-key-density'
        '\121\030\010\000\002\007\216 disk-svg-pages-layer-key'
        '\377\377\004\000\002\007\233 disk-html-net-key-ruler-twice'
        '\001\010\000\000\000\007\235 disk-compressed-pages-key-ruler'
        '\377\377\004\000\002\002\200 disk-over-own-link-twice'
        '\121\030\010\000\000\006\203 disk-html-among-dead-saves'
        '\001\010\000\000\000\005\222 disk-svg-at-a-fifo'
        '\377\377\004\000\000\010\201 disk-compressed-to-standard-output'
        '\121\030\010\000\004\020\200 disk-named-from-suffix'
      )
      local choice
      while IFS= read -r f; do
        n=$((n + 1))
        prefixed '\377\377\020\000\000\007\000' "$f" "$dir/$n-all-holes"
        prefixed '\001\010\151\040\002\001\000' "$f" "$dir/$n-outline-mirror-density"
        prefixed '\000\020\254\003\011\003\000' "$f" "$dir/$n-layer-colours-by-layer"
        prefixed '\377\377\061\015\000\000\000' "$f" "$dir/$n-smallest-scale"
        for choice in "${outputs[$((n % ${#outputs[@]}))]}" "${outputs[$(((n + 3) % ${#outputs[@]}))]}"; do
          prefixed "${choice% *}" "$f" "$dir/$n-${choice#* }"
        done
      done < <(designs)
      ;;
    scan_pieces)
      while IFS= read -r f; do
        n=$((n + 1))
        prefixed '\010' "$f" "$dir/$n-single"
        prefixed '\012\100\000\200\000' "$f" "$dir/$n-two-cuts"
      done < <(designs)
      ;;
    diff)
      local previous=
      while IFS= read -r f; do
        n=$((n + 1))
        paired '\000' "$f" "$f" "$dir/$n-itself"
        paired '\001' "$f" "$f" "$dir/$n-itself-aligned"
        [ -z "$previous" ] || paired '\004' "$previous" "$f" "$dir/$n-after-previous-pads"
        # Drawn, one format in turn (the choices' high bits, see fuzz/diff_fuzz.cpp): a PDF page
        # for each changed layer, the SVG pages of every layer on one, the viewer with a ruler.
        case $((n % 3)) in
          0) [ -z "$previous" ] || paired '\024' "$previous" "$f" "$dir/$n-after-previous-pdf" ;;
          1) [ -z "$previous" ] || paired '\144' "$previous" "$f" "$dir/$n-after-previous-svg-one" ;;
          2) [ -z "$previous" ] || paired '\264' "$previous" "$f" "$dir/$n-after-previous-html-ruler" ;;
        esac
        previous=$f
      done < <(designs)
      cp "$corpus_src/diff/"* "$dir/"
      ;;
    number)
      designs | xargs cat | tr ' \r\n' '\n\n\n' | LC_ALL=C sort -u | awk 'NR <= 400' |
        while IFS= read -r f; do
          n=$((n + 1))
          printf '%s' "$f" >"$dir/$n"
        done
      for f in 0 -0 1e308 1e309 -1e-400 4.9e-324 2.5e-324 .5 5. 1e 1e+ +.5e-3 0x1f inf nan \
               123456789012345678 1234567890123456789 9007199254740993 ffffffffffffffffffffffff \
               $'80000000\n80000000' $'8000\n8000' $'1\n16'; do
        n=$((n + 1))
        printf '%s' "$f" >"$dir/extra-$n"
      done
      ;;
  esac
}

# One run: prints the final statistics and where new inputs and crashes went.
run() {
  local t=$1 seconds=$2
  local bin
  bin=$(binary "$t")
  seed "$t"
  mkdir -p "$work/corpus/$t" "$work/crashes/$t" "$work/logs"
  local log=$work/logs/$t-$(date +%Y%m%d-%H%M%S).log
  echo "== $t: ${seconds}s, corpus $work/corpus/$t, log $log"
  local status=0
  "$bin" -max_len=$max_len -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/orv.dict" -print_final_stats=1 ${FUZZ_FLAGS:-} \
    -artifact_prefix="$work/crashes/$t/" "$work/corpus/$t" "$work/seed/$t" >"$log" 2>&1 ||
    status=$?
  # The last status line: executions, coverage (edges "cov", features "ft"), corpus, exec/s.
  grep -E '^#[0-9]+' "$log" | tail -n 1
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb|new_units_added)' "$log"
  # Coverage of the core by the inputs kept: edges covered of the instrumented ones, by file.
  "$bin" -runs=0 -print_coverage=1 -artifact_prefix="$work/crashes/$t/" "$work/corpus/$t" \
    "$work/seed/$t" 2>&1 |
    awk -v root="$root/" '
      /^(UN)?COVERED_FUNC: / {
        file = $NF; sub(/:[0-9]+$/, "", file)
        if (index(file, root "src/") != 1) next
        file = substr(file, length(root) + 1)
        split($5, e, "/"); covered[file] += e[1]; total[file] += e[2]
        allCovered += e[1]; allTotal += e[2]
      }
      END {
        for (f in total) printf "   %-34s %5d/%-5d edges %3d%%\n", f, covered[f], total[f], 100 * covered[f] / total[f]
        if (allTotal > 0) printf "   %-34s %5d/%-5d edges %3d%%\n", "src/ (all)", allCovered, allTotal, 100 * allCovered / allTotal
      }' | sort
  if [ $status -ne 0 ]; then
    echo "!! $t found a fault (exit $status); see $log and $work/crashes/$t/" >&2
    grep -E 'ERROR|runtime error|_fuzz:|SUMMARY' "$log" | head -n 20 >&2
    return 1
  fi
}

# Strips the choices in front of a save input or the cuts in front of a scan input.
design_of() {
  local t=$1 f=$2 skip
  local first
  case "$t" in
    save)
      [ "$(stat -c %s "$f")" -ge 7 ] || return 1
      first=$(od -An -tu1 -j4 -N1 "$f" | tr -d ' ')
      skip=$((7 + (first >> 2 & 15)))
      ;;
    scan_pieces)
      first=$(od -An -tu1 -N1 "$f" | tr -d ' ')
      [ -n "$first" ] || return 1
      skip=$((1 + 2 * (first & 7)))
      ;;
  esac
  [ "$(stat -c %s "$f")" -ge "$skip" ] || return 1
  tail -c +$((skip + 1)) "$f"
}

# The replay test's four option sets, by the command line (tests/app/corpus_replay_test.cpp).
all_layers="TOP1,TOP2,TOP3,TOP4,TOP5,TOP6,TOP7,TOP8,TOP9,TOP10,TOP11,TOP12,TOP13,TOP14,VDD1,VDD2"
all_layers+=",BOT1,BOT2,BOT3,BOT4,BOT5,BOT6,BOT7,BOT8,BOT9,BOT10,BOT11,BOT12,BOT13,BOT14,GND1"
all_layers+=",GND2,SILK1A,SILK2A,REGISTA,SIZEUA,JP1A,STOPUA,DATAA,WORK1A,WORK2A,P角度A,METALUA"
all_layers+=",HOLEA,SILK1B,SILK2B,REGISTB,SIZELB,JP1B,STOPLB,OUTLB,WORK1B,WORK2B,WORK3B,METALLB"
all_layers+=",HCMTB,RATSB"
smallest_scale=$(printf '0.%0323d5' 0)  # 5e-324 as a plain decimal: 4.9e-324
# One run of laytint-plot; a sanitizer report is a fault of the program, kept and shown.
plot_ok() {
  local f=$1 err=$work/merge/plot.err
  shift
  if "$root/build-fuzz/laytint-plot" -q -o "$work/merge/check.pdf" "$@" "$f" 2>"$err"; then
    return 0
  fi
  if grep -qE 'Sanitizer|runtime error' "$err"; then
    mkdir -p "$work/crashes/plot"
    cp "$f" "$work/crashes/plot/"
    echo "!! laytint-plot $* fails on $f:" >&2
    grep -E 'Sanitizer|runtime error' "$err" | head -n 3 >&2
  fi
  return 1
}
saves_cleanly() {
  local f=$1
  plot_ok "$f" &&
    plot_ok "$f" --layers "$all_layers" --outline --mirror --net-colours --holes by-layer \
      --density --seed 7 --scale 0.5 --width 0.5 &&
    plot_ok "$f" --layers TOP1,BOT1,SILK1A,REGISTA,METALUA,OUTLB,RATSB --layer-colours \
      --no-title --scale 2 --no-metal-check &&
    plot_ok "$f" --layers "$all_layers" --outline --density --seed 7 --width 0.5 \
      --scale "$smallest_scale"
}

merge() {
  seed save
  seed scan_pieces
  rm -rf "$work/merge"
  mkdir -p "$work/merge/designs" "$work/merge/fuzz"
  local t f
  for t in save scan_pieces; do
    mkdir -p "$work/merge/$t"
    echo "== merging $t"
    # Edges only, not their hit counts: a few hundred inputs rather than thousands.
    "$(binary "$t")" -merge=1 -use_counters=0 -max_len=$max_len \
      -artifact_prefix="$work/crashes/$t/" \
      "$work/merge/$t" "$work/corpus/$t" \
      "$work/seed/$t" 2>&1 | grep -E '^MERGE-OUTER: [0-9]+ new' || true
    for f in "$work/merge/$t"/*; do
      design_of "$t" "$f" >"$work/merge/design" || continue
      cp "$work/merge/design" "$work/merge/designs/$(sha1sum "$work/merge/design" | cut -c1-12).ORV"
    done
  done
  # Hand-made files and the examples stay where they are; the rest must save with every option
  # set of the replay test (a design that fails goes in by hand, with its error in the manifest).
  local kept=0 dropped=0 sum
  declare -A known=()
  while IFS= read -r f; do known[$(sha1sum "$f" | cut -c1-12)]=1; done < <(
    find "$corpus_src/hand" "$root/examples" -type f -name '*.ORV')
  for f in "$work/merge/designs"/*.ORV; do
    sum=$(basename "$f" .ORV)
    [ -z "${known[$sum]:-}" ] || continue
    if [ "$(stat -c %s "$f")" -le $max_len ] && saves_cleanly "$f"; then
      cp "$f" "$work/merge/fuzz/"
      kept=$((kept + 1))
    else
      dropped=$((dropped + 1))
    fi
  done
  rm -rf "$corpus_src/fuzz"
  mkdir -p "$corpus_src/fuzz"
  cp "$work/merge/fuzz/"*.ORV "$corpus_src/fuzz/" 2>/dev/null || true
  echo "tests/data/corpus/fuzz: $kept designs ($dropped that do not save cleanly left out)"
}

replay() {
  local f t
  for f in "$@"; do
    for t in save scan_pieces number; do
      "$(binary "$t")" -artifact_prefix="$work/crashes/$t/" "$f" || echo "!! $t fails on $f" >&2
    done
  done
}

coverage_binary() { echo "$root/build-fuzz-coverage/fuzz/${1}_fuzz"; }

# The table of coverage by folder of src/: every seed of the targets (and what their runs kept)
# run once through the coverage build, the profiles merged, and llvm-cov's summary of each
# file summed by its folder. A branch is each way a condition can go ("edges").
coverage() {
  local which=${1:-all} kept=${2:-} t targets=() objects=()
  if [ "$which" = all ]; then
    for t in "${targets_all[@]}"; do targets+=("$(target_of "$t")"); done
  else
    targets=("$(target_of "$which")")
  fi
  bash scripts/install-deps.sh --fuzz
  if [ ! -f build-fuzz-coverage/build.ninja ]; then cmake --preset fuzz-coverage >/dev/null; fi
  cmake --build build-fuzz-coverage -j 2 --target "${targets[@]/%/_fuzz}"
  local profiles=$work/coverage
  rm -rf "$profiles"
  mkdir -p "$profiles"
  for t in "${targets[@]}"; do
    seed "$t"
    local inputs=("$work/seed/$t")
    if [ "$kept" = kept ] && [ -d "$work/corpus/$t" ]; then inputs+=("$work/corpus/$t"); fi
    # All inputs in one process; when one of them is a finding (which aborts, the profile lost),
    # again one process an input, so that the finding does not end the replay. The processes'
    # profiles merge into a pool of four files as they exit.
    local f replayed=0 failing=0
    if LLVM_PROFILE_FILE="$profiles/$t-%4m.profraw" "$(coverage_binary "$t")" -runs=0 \
      -max_len=$max_len -artifact_prefix="$profiles/$t-" "${inputs[@]}" >"$profiles/$t.log" 2>&1
    then
      echo "== $t: $(find "${inputs[@]}" -type f | wc -l) inputs replayed in one process"
      objects+=(-object "$(coverage_binary "$t")")
      continue
    fi
    rm -f "$profiles/$t"-*.profraw
    while IFS= read -r f; do
      replayed=$((replayed + 1))
      LLVM_PROFILE_FILE="$profiles/$t-%4m.profraw" "$(coverage_binary "$t")" \
        -artifact_prefix="$profiles/$t-" "$f" >>"$profiles/$t.log" 2>&1 ||
        { failing=$((failing + 1)); echo "!! $t fails on $f" >&2; }
    done < <(find "${inputs[@]}" -type f | sort)
    echo "== $t: $replayed inputs replayed, $failing failing (see $profiles/$t.log)"
    objects+=(-object "$(coverage_binary "$t")")
  done
  llvm-profdata merge -sparse -o "$profiles/all.profdata" "$profiles"/*.profraw
  # The first object is given plainly, the rest with -object.
  llvm-cov export -summary-only -instr-profile="$profiles/all.profdata" "${objects[@]:1}" \
    "$root/src" >"$profiles/summary.json"
  jq -r --arg root "$root/" '
    [.data[0].files[]
     | {folder: (.filename | ltrimstr($root) | split("/") | .[:-1] | join("/")),
        r: .summary.regions, b: .summary.branches}]
    | (group_by(.folder) | map({folder: .[0].folder,
                                rc: (map(.r.covered) | add), rn: (map(.r.count) | add),
                                bc: (map(.b.covered) | add), bn: (map(.b.count) | add)}))
      + [{folder: "src (all)", rc: (map(.r.covered) | add), rn: (map(.r.count) | add),
          bc: (map(.b.covered) | add), bn: (map(.b.count) | add)}]
    | (["folder", "regions", "%", "branches", "%"] | @tsv),
      (.[] | [.folder, "\(.rc)/\(.rn)", (if .rn > 0 then 100 * .rc / .rn | floor else "-" end),
              "\(.bc)/\(.bn)", (if .bn > 0 then 100 * .bc / .bn | floor else "-" end)] | @tsv)
  ' "$profiles/summary.json" | column -t -s $'\t'
}

mode=${1:-all}
case "$mode" in
  merge) build; merge ;;
  replay) shift; build; replay "$@" ;;
  coverage) shift; coverage "$@" ;;
  *)
    seconds=${2:-60}
    build
    failed=0
    if [ "$mode" = all ]; then
      for t in "${targets_all[@]}"; do run "$(target_of "$t")" "$seconds" || failed=1; done
    else
      run "$(target_of "$mode")" "$seconds" || failed=1
    fi
    exit $failed
    ;;
esac
