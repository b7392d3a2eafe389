#!/usr/bin/env bash
# Checks the Debian package as a maintainer would before publishing it: lintian finds no error
# and no warning, and every program in it carries the protections of Debian's hardening=+all
# (scripts/check-hardening.sh). Then installs it in a fresh Debian 12 and uses it there as a new
# user: the package must bring everything it needs, and each file must be where the desktop
# finds it.
#
#   sudo bash scripts/check-package.sh [PACKAGE.deb]
#
# Needs root (debootstrap, chroot, mounts) and the network; not part of the test suite (it
# takes minutes). Without an argument it checks the laytint_*.deb of the top folder, made by
# scripts/package.sh when there is none. LAYTINT_MIRROR names the Debian mirror (default
# http://deb.debian.org/debian). The new system is built under ${TMPDIR:-/var/tmp} and removed
# at the end, its mounts first, however the script ends.
#
# In the new system (debootstrap --variant=minbase bookworm):
#   - `apt-get install ./laytint_<version>_amd64.deb` alone, without recommended packages;
#   - then the checkers: qpdf, man-db, bash-completion, desktop-file-utils, shared-mime-info
#     and gio (libglib2.0-bin);
#   - and, as a user made for it: laytint-plot from PATH plots the sample into a PDF that
#     `qpdf --check` accepts; both programs print their version (the window's libraries load);
#     the three man pages render; `--embed-fonts` embeds a subset of the Japanese font the
#     package depends on; laytint-diff finds no change in a design against itself and draws a
#     revision's comparison as PDF (fonts embedded) and HTML; desktop-file-validate accepts the entry; a
#     *.ORV file is application/x-laytint-orv and laytint.desktop opens that type; a login
#     bash with bash-completion completes `laytint-plot --lay<TAB>`.
set -euo pipefail
deb=${1:+$(realpath -- "$1")}
cd "$(dirname "$0")/.."
if [[ $(id -u) -ne 0 ]]; then
  echo "check-package.sh: needs root (debootstrap, chroot): sudo bash $0" >&2
  exit 2
fi
mirror=${LAYTINT_MIRROR:-http://deb.debian.org/debian}
started=$SECONDS
step_started=$SECONDS
step() {
  echo "== $* (at $((SECONDS - started)) s)"
  step_started=$SECONDS
}

bash scripts/install-deps.sh --package
if [[ -z $deb ]]; then
  shopt -s nullglob
  debs=(laytint_*.deb)
  shopt -u nullglob
  if [[ ${#debs[@]} -eq 0 ]]; then
    bash scripts/package.sh
    debs=(laytint_*.deb)
  fi
  if [[ ${#debs[@]} -ne 1 ]]; then
    echo "check-package.sh: more than one laytint_*.deb here; name the one to check" >&2
    exit 2
  fi
  deb=${debs[0]}
fi
[[ -f $deb ]] || { echo "check-package.sh: no package '$deb'" >&2; exit 2; }

step "lintian $(basename "$deb")"
# Every tag is printed, the informational ones too; an error or a warning fails the check.
lintian --info --display-info --fail-on error,warning "$deb"
echo "   $((SECONDS - step_started)) s"

step "the hardening of the programs in $(basename "$deb")"
unpacked=$(mktemp -d "${TMPDIR:-/var/tmp}/laytint-check-hardening.XXXXXX")
dpkg-deb -x "$deb" "$unpacked"
hardening_status=0
bash scripts/check-hardening.sh "$unpacked"/usr/bin/* || hardening_status=$?
rm -rf "$unpacked"
((hardening_status == 0)) || exit 1

root=$(mktemp -d "${TMPDIR:-/var/tmp}/laytint-check-package.XXXXXX")
chmod 755 "$root"  # the new system's /: its users (and apt's _apt) must get in
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  # Never remove a tree that still has something mounted in it (the host's /dev).
  if grep -q " ${root}/" /proc/mounts; then
    echo "check-package.sh: $root still has mounts; left in place" >&2
  else
    rm -rf "$root"
  fi
  rm -f "$root.log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step "debootstrap --variant=minbase bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -n 20 "$root.log" >&2; exit 1; }
echo "   $((SECONDS - step_started)) s"

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
# debootstrap makes the device nodes that apt and the programs use (/dev/null, /dev/urandom);
# where it could not, the host's /dev is lent, private so that nothing mounted there reaches
# the host.
if [[ ! -c $root/dev/null ]]; then
  mount --bind /dev "$root/dev"
  mounted+=("$root/dev")
  mount --make-private "$root/dev"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

step "apt-get install ./$(basename "$deb") (no recommended packages)"
cp "$deb" "$root/tmp/"
in_root apt-get update -q >/dev/null
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$root/tmp/apt.log" 2>&1 ||
  { tail -n 30 "$root/tmp/apt.log" >&2; exit 1; }
grep -E '^[0-9]+ upgraded' "$root/tmp/apt.log" || true
echo "   $((SECONDS - step_started)) s"

step "the checkers: qpdf man-db bash-completion desktop-file-utils shared-mime-info gio"
in_root apt-get install -y -q --no-install-recommends qpdf man-db bash-completion \
  desktop-file-utils shared-mime-info libglib2.0-bin >"$root/tmp/apt-checkers.log" 2>&1 ||
  { tail -n 30 "$root/tmp/apt-checkers.log" >&2; exit 1; }
echo "   $((SECONDS - step_started)) s"

step "as a new user"
in_root useradd --create-home --shell /bin/bash checker
cp examples/sample.ORV "$root/home/checker/board.ORV"
cp examples/sample.ORV "$root/home/checker/lower.orv"
in_root chown checker:checker /home/checker/board.ORV /home/checker/lower.orv
cat >"$root/home/checker/checks.sh" <<'CHECKS'
set -u
failures=0
check() {  # check DESCRIPTION COMMAND...: runs the command, prints ok or FAIL with its output
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "ok    $what"
  else
    echo "FAIL  $what"
    printf '%s\n' "$out" | sed 's/^/        /' | tail -n 15
    failures=$((failures + 1))
  fi
}
cd "$HOME"
check "laytint-plot is on PATH at /usr/bin" test "$(command -v laytint-plot)" = /usr/bin/laytint-plot
check "laytint-plot --version" bash -c 'laytint-plot --version | grep -qx "laytint-plot [0-9.]*"'
check "laytint --version (the window's libraries load)" bash -c 'laytint --version | grep -qx "laytint [0-9.]*"'
check "laytint-plot board.ORV writes board_FILE.PDF" laytint-plot -q board.ORV
check "qpdf --check board_FILE.PDF" qpdf --check board_FILE.PDF
check "a page per layer, compressed, to standard output" \
  bash -c 'laytint-plot -q --pages per-layer --layers TOP1,BOT1,OUTLB --compress -o - board.ORV >pages.pdf && qpdf --check pages.pdf'
# The font the package depends on is the one fontconfig finds to embed.
check "--embed-fonts embeds a subset of the font the package brought" \
  bash -c 'laytint-plot -q --embed-fonts --legend --net-colours -o embedded.pdf board.ORV && qpdf --check embedded.pdf && grep -aq "+IPAMincho" embedded.pdf && grep -aq /FontFile2 embedded.pdf'
# laytint-diff: a design against itself is no change (exit 0); against a revision, its
# comparison drawn as PDF with the font embedded and as the viewer's page.
check "laytint-diff board.ORV board.ORV: no change" laytint-diff -q --summary-only board.ORV board.ORV
check "laytint-diff against a revision: PDF with fonts embedded, and HTML" \
  bash -c 'sed "/^PAD 1 2 3 2 350000 268500 /d" board.ORV >revised.ORV
    laytint-diff -q --embed-fonts -o changes.pdf board.ORV revised.ORV >summary.txt; test $? -eq 1 &&
    grep -q "METALUA\|TOP1" summary.txt && qpdf --check changes.pdf && grep -aq /FontFile2 changes.pdf &&
    { laytint-diff -q -o changes.html board.ORV revised.ORV >/dev/null; test $? -eq 1; } &&
    grep -q "\"diff\":{" changes.html'
for page in laytint-plot laytint-diff laytint; do
  check "man $page renders, without a message" \
    bash -c "MANPAGER=cat MANWIDTH=80 man $page >man.txt 2>man.err; cat man.err; grep -q '^OPTIONS' man.txt && test ! -s man.err"
done
check "desktop-file-validate laytint.desktop" desktop-file-validate /usr/share/applications/laytint.desktop
check "board.ORV is application/x-laytint-orv" \
  bash -c 'gio info -a standard::content-type board.ORV | grep -q "content-type: application/x-laytint-orv$"'
check "lower.orv is application/x-laytint-orv" \
  bash -c 'gio info -a standard::content-type lower.orv | grep -q "content-type: application/x-laytint-orv$"'
check "laytint.desktop opens application/x-laytint-orv" \
  bash -c 'gio mime application/x-laytint-orv | grep -q "laytint.desktop"'
check "the icon is in the hicolor theme" test -s /usr/share/icons/hicolor/scalable/apps/laytint.svg
# A login shell that is interactive loads bash-completion (/etc/profile.d); the command's
# completion is then loaded as a <TAB> loads it.
check "laytint-plot --lay<TAB> in a bash with bash-completion" bash --login -i -c '
  _completion_loader laytint-plot
  function=$(complete -p laytint-plot | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
  COMP_WORDS=(laytint-plot --lay); COMP_CWORD=1; COMP_LINE="laytint-plot --lay"; COMP_POINT=18
  "$function" laytint-plot --lay laytint-plot
  offers=$(printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " ")
  echo "offered: $offers"
  [[ $offers == "--layer-colours --layers" ]]'
echo "$failures failed"
exit $((failures > 0))
CHECKS
user=$(in_root id -u checker):$(in_root id -g checker)
status=0
chroot --userspec="$user" "$root" env -i HOME=/home/checker USER=checker LOGNAME=checker \
  SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  bash /home/checker/checks.sh || status=$?
echo "   $((SECONDS - step_started)) s"
echo "== check-package.sh: $( ((status == 0)) && echo passed || echo FAILED ) in $((SECONDS - started)) s"
exit $status
