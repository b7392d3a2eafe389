#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running laytint need.
# Skips the package manager entirely when everything is already present.
#   --fuzz      also clang and its runtime libraries (libFuzzer, the sanitizers) for fuzz/, and
#               expat, which checks the comparison target's SVG pages
#   --package   also what scripts/package.sh and scripts/check-package.sh use: dpkg-shlibdeps
#               (dpkg-dev) and file for CPack's Debian package, debootstrap for the check
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libcli11-dev qt6-base-dev
          qpdf poppler-utils poppler-data fonts-noto-cjk xvfb xauth libasound2-dev
          zlib1g-dev librsvg2-bin libxml2-utils
          # The font that Ghostscript draws the PDF's Japanese title with.
          fonts-ipafont-mincho
          # --embed-fonts: finding the font and cutting its subset; the readers its tests render
          # with (Ghostscript, MuPDF; poppler above).
          libfontconfig-dev libharfbuzz-dev ghostscript mupdf-tools
          # The installed files' tests: the desktop entry, the MIME type, the man pages, the
          # completion.
          desktop-file-utils shared-mime-info libglib2.0-bin groff-base bash-completion
          # The HTML viewer's tests: a real browser, driven headless.
          chromium chromium-driver python3-selenium
          # The viewer's script outside the browser: Node's own test runner.
          nodejs)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev libexpat1-dev) ;;
    --package) packages+=(dpkg-dev file debootstrap) ;;
    *) echo "install-deps.sh: unknown option '$arg' (--fuzz, --package)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
