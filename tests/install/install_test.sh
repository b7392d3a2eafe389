#!/usr/bin/env bash
# What `cmake --install` puts in place, checked with the tools that read it: the list of
# files, the desktop entry and the MIME type it opens, the man pages, the bash completion and
# the programs' versions. Each check is a ctest test of its own (tests/install/CMakeLists.txt):
#
#   install_test.sh stage     BUILD STAGE          install BUILD into STAGE (DESTDIR, prefix /usr)
#   install_test.sh files     STAGE LIST           the installed files are those of LIST
#   install_test.sh desktop   STAGE EXAMPLES       the entry, the MIME type, the icon
#   install_test.sh man       STAGE PROGRAM...     every page renders; every option is in it
#   install_test.sh complete  STAGE EXAMPLES       the completion of laytint-plot, laytint-diff
#   install_test.sh version   STAGE VERSION PROGRAM...
#
# A comparison here that could never fail would prove nothing: the file list and the options
# of the man pages are each also checked against a copy made wrong, which must fail.
set -euo pipefail

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- stage -------------------------------------------------------------------------------
stage() {
  local build=$1 stage=$2
  rm -rf "$stage"
  DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
}

# --- files -------------------------------------------------------------------------------
# The files and links under STAGE with their modes, "755 usr/bin/laytint", sorted.
installed() { (cd "$1" && find . \( -type f -o -type l \) -printf '%m %P\n' | LC_ALL=C sort); }

# Prints the differences and fails when the tree is not the list.
same_files() {
  local listed=$1 actual=$2
  diff -u --label expected --label installed \
    <(grep -v '^#' "$listed" | grep . | LC_ALL=C sort) "$actual"
}

files() {
  local stage=$1 list=$2
  installed "$stage" >"$work/actual"
  same_files "$list" "$work/actual" || fail "the installed files are not those of $list"
  # Mismatch row: a list that misses one file must be seen to differ, naming the file.
  grep -v 'laytint\.desktop$' "$list" >"$work/short-list"
  if same_files "$work/short-list" "$work/actual" >"$work/diff"; then
    fail "a list without the desktop entry passed the comparison"
  elif ! grep -q '^+644 usr/share/applications/laytint.desktop$' "$work/diff"; then
    fail "the comparison did not name the missing desktop entry"
  fi
}

# --- desktop -----------------------------------------------------------------------------
desktop() {
  local stage=$1 examples=$2
  local share=$stage/usr/share
  # Clean: no error, no warning, not even a hint.
  desktop-file-validate "$share/applications/laytint.desktop" >"$work/validate" 2>&1 &&
    [[ ! -s $work/validate ]] || fail "desktop-file-validate: $(cat "$work/validate")"
  grep -qx 'Exec=laytint %f' "$share/applications/laytint.desktop" ||
    fail "the entry does not start laytint with the file"
  xmllint --noout "$share/mime/packages/laytint.xml" "$share/icons/hicolor/scalable/apps/laytint.svg" ||
    fail "the MIME type or the icon is no well-formed XML"
  rsvg-convert -w 48 -h 48 -o "$work/icon.png" "$share/icons/hicolor/scalable/apps/laytint.svg" ||
    fail "the icon does not render"

  # The databases are built in a copy: the stage stays as installed for the other checks.
  cp -r "$share" "$work/share"
  update-mime-database "$work/share/mime" >/dev/null 2>&1 || fail "update-mime-database fails"
  update-desktop-database "$work/share/applications" || fail "update-desktop-database fails"
  local data_dirs=$work/share:/usr/share
  # A design is known by its name in either case, and by its first line without one.
  cp "$examples/sample.ORV" "$work/board.ORV"
  cp "$examples/sample.ORV" "$work/board.orv"
  cp "$examples/sample.ORV" "$work/board"
  cp "$examples/sample.ORV" "$work/board.txt"
  local file type
  for file in board.ORV board.orv board; do
    type=$(XDG_DATA_DIRS=$data_dirs gio info -a standard::content-type "$work/$file" |
      sed -n 's/^ *standard::content-type: //p')
    [[ $type == application/x-laytint-orv ]] || fail "$file is '$type', not application/x-laytint-orv"
  done
  # Mismatch row: a file named as text stays text.
  type=$(XDG_DATA_DIRS=$data_dirs gio info -a standard::content-type "$work/board.txt" |
    sed -n 's/^ *standard::content-type: //p')
  [[ $type == text/plain ]] || fail "board.txt is '$type', not text/plain"
  # The entry is what opens the type (gio lists an entry only when its program is on PATH).
  PATH=$stage/usr/bin:$PATH XDG_DATA_DIRS=$data_dirs XDG_DATA_HOME=$work/home \
    XDG_CONFIG_HOME=$work/home gio mime application/x-laytint-orv >"$work/handlers" 2>&1 || true
  grep -q '^Default application .*laytint\.desktop' "$work/handlers" ||
    fail "laytint.desktop does not open application/x-laytint-orv: $(cat "$work/handlers")"
}

# --- man ---------------------------------------------------------------------------------
# The page as text: no overstriking, hyphens and minus signs as "-", lines long enough that
# no option is broken.
render() {
  groff -man -Tutf8 -rLL=150n -P-cbou "$1" 2>/dev/null | sed 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g'
}

# The options a program lists in --help ("-o,--output TEXT" gives -o and --output). The window
# has no --help: it takes --version alone.
options_of() {
  local stage=$1 program=$2
  if [[ $program == laytint ]]; then
    echo --version
    return
  fi
  "$stage/usr/bin/$program" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n'
}

# Fails, naming them, when options of the list are not in the OPTIONS section of the page.
options_in_page() {
  local page=$1 options=$2 option missing=()
  render "$page" | sed -n '/^OPTIONS$/,/^[A-Z]/p' >"$work/options-section"
  while IFS= read -r option; do
    grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|\$)" "$work/options-section" ||
      missing+=("$option")
  done <"$options"
  if ((${#missing[@]} > 0)); then
    echo "${missing[*]}"
    return 1
  fi
}

man_pages() {
  local stage=$1
  shift
  local program page
  for program in "$@"; do
    page=$stage/usr/share/man/man1/$program.1
    [[ -f $page ]] || { fail "$program has no man page"; continue; }
    groff -ww -man -Tutf8 "$page" >/dev/null 2>"$work/warnings"
    [[ ! -s $work/warnings ]] || fail "$program.1 renders with warnings: $(cat "$work/warnings")"
    render "$page" >"$work/page.txt"
    local section
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
      grep -qx "$section" "$work/page.txt" || fail "$program.1 has no section $section"
    done
    options_of "$stage" "$program" >"$work/options"
    [[ -s $work/options ]] || fail "no options read from $program --help"
    local missing
    missing=$(options_in_page "$page" "$work/options") ||
      fail "$program.1 does not describe: $missing"
  done
  # Mismatch row: the page of laytint-plot without its --density entry must miss it.
  page=$stage/usr/share/man/man1/laytint-plot.1
  grep -vx '\.B \\-\\-density' "$page" >"$work/short.1"
  options_of "$stage" laytint-plot >"$work/options"
  if missing=$(options_in_page "$work/short.1" "$work/options"); then
    fail "a page without --density passed the check"
  elif [[ $missing != --density ]]; then
    fail "a page without --density was found to miss '$missing'"
  fi
}

# --- complete ----------------------------------------------------------------------------
# The completion of PROGRAM for the words given, the last one being completed, one offer a
# line. With bash-completion (its own loader finds the script under the stage's share/) or
# without it (the script sourced alone).
# The offers of each case, one line a case, space-separated and sorted: a case is the words on
# the command line after the program, the last one being completed, quoted as bash reads them
# ('--holes ""': an empty word). One bash loads the completion (alone, or as bash-completion
# finds it) and answers every case, as an interactive shell would one TAB after another.
complete_cases() {
  local mode=$1 stage=$2 folder=$3 program=$4
  shift 4
  # shellcheck disable=SC2016  # the script is for the inner bash
  local script='
    cd "$FOLDER"
    if [[ $MODE == bash-completion ]]; then
      source /usr/share/bash-completion/bash_completion
      __load_completion "$PROGRAM" || exit 3
    else
      source "$STAGE/usr/share/bash-completion/completions/$PROGRAM"
    fi
    function=$(complete -p "$PROGRAM" | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
    for words in "$@"; do
      eval "COMP_WORDS=($words)"
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE="${COMP_WORDS[*]}"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      "$function" "$PROGRAM" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" ||
        exit 4
      printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "
    done'
  MODE=$mode STAGE=$stage FOLDER=$folder PROGRAM=$program \
    XDG_DATA_DIRS=$stage/usr/share BASH_COMPLETION_USER_DIR=$work/none \
    bash -c "$script" complete-cases "$@"
}

complete_check() {
  local stage=$1 examples=$2
  local program
  for program in laytint-plot laytint-diff; do
    bash -n "$stage/usr/share/bash-completion/completions/$program" ||
      fail "the completion script of $program is no valid bash"
  done

  local folder=$work/designs
  mkdir -p "$folder/boards"
  cp "$examples/sample.ORV" "$folder/"
  touch "$folder/lower.orv" "$folder/with space.ORV" "$folder/sample_FILE.PDF" "$folder/notes.txt"

  # Cases: the words (the last completed; "" is an empty word) | the offers, space-separated.
  local plot_cases=(
    '--lay|--layer-colours --layers'
    '--layers TOP1,BO|TOP1,BOT1 TOP1,BOT10 TOP1,BOT11 TOP1,BOT12 TOP1,BOT13 TOP1,BOT14 TOP1,BOT2 TOP1,BOT3 TOP1,BOT4 TOP1,BOT5 TOP1,BOT6 TOP1,BOT7 TOP1,BOT8 TOP1,BOT9'
    '--layers TOP1,BOT1,BOT1|TOP1,BOT1,BOT10 TOP1,BOT1,BOT11 TOP1,BOT1,BOT12 TOP1,BOT1,BOT13 TOP1,BOT1,BOT14'
    '--layers P|P角度A'
    '--layers = OUTLB,P|OUTLB,P角度A'
    '--holes ""|all by-layer none'
    '--holes = b|by-layer'
    '--format ""|html pdf svg'
    '--pages ""|per-layer single'
    '--scale ""|'
    '--font n|notes.txt'
    '--quiet ""|boards lower.orv sample.ORV with space.ORV'
    '-q s|sample.ORV'
  )
  local diff_cases=(
    '--al|--align'
    '--align ""|none outline'
    '--palette = c|colour-blind'
    '--format ""|html pdf svg'
    '--layers OUTLB,TOP1|OUTLB,TOP1 OUTLB,TOP10 OUTLB,TOP11 OUTLB,TOP12 OUTLB,TOP13 OUTLB,TOP14'
    '--layers TOP1,h|TOP1,holes'
    '--json n|notes.txt'
    'sample.ORV ""|boards lower.orv sample.ORV with space.ORV'
  )
  local modes=(alone)
  [[ -f /usr/share/bash-completion/bash_completion ]] && modes+=(bash-completion)
  local mode entry got i
  local -a words offers answers
  for program in laytint-plot laytint-diff; do
    # Every option of --help is offered after "-", and no other: the first case.
    local help
    help=$("$stage/usr/bin/$program" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' |
      LC_ALL=C sort | paste -sd ' ')
    local -n cases=${program#laytint-}_cases
    words=(-)
    offers=("$help")
    for entry in "${cases[@]}"; do
      words+=("${entry%%|*}")
      offers+=("${entry#*|}")
    done
    for mode in "${modes[@]}"; do
      if ! mapfile -t answers < <(complete_cases "$mode" "$stage" "$folder" "$program" \
        "${words[@]}") || ((${#answers[@]} != ${#words[@]})); then
        fail "[$mode] the completion of $program fails"
        continue
      fi
      for i in "${!words[@]}"; do
        got=${answers[i]}
        [[ $got == "${offers[i]}" ]] ||
          fail "[$mode] $program ${words[i]}<TAB>: offered '$got', expected '${offers[i]}'"
      done
    done
    unset -n cases
  done
  echo "completion checked: ${modes[*]}"
}

# --- version -----------------------------------------------------------------------------
version() {
  local stage=$1 expected=$2 program got
  shift 2
  for program in "$@"; do
    got=$(env -u DISPLAY -u WAYLAND_DISPLAY "$stage/usr/bin/$program" --version) ||
      fail "$program --version fails"
    [[ $got == "$program $expected" ]] || fail "$program --version prints '$got'"
    render "$stage/usr/share/man/man1/$program.1" >"$work/page.txt"
    tail -n 1 "$work/page.txt" | grep -q "^laytint $expected " ||
      fail "$program.1 is not the page of version $expected"
  done
}

check=$1
shift
case "$check" in
  stage) stage "$@" ;;
  files) files "$@" ;;
  desktop) desktop "$@" ;;
  man) man_pages "$@" ;;
  complete) complete_check "$@" ;;
  version) version "$@" ;;
  *) echo "install_test.sh: unknown check '$check'" >&2; exit 2 ;;
esac
((failures == 0))
