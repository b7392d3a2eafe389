#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running laytint need, and with --test what
# its tests need besides. Skips the package manager entirely when everything is already present.
#   --test      also the tests' own: GoogleTest, the readers that check the outputs (qpdf,
#               poppler, Ghostscript, MuPDF, librsvg, xmllint), the installed files' checkers,
#               a Latin font, and a headless browser and Node.js for the HTML viewer
#   --fuzz      also clang and its runtime libraries (libFuzzer, the sanitizers) for fuzz/,
#               expat, which checks the targets' SVG pages, and llvm's profile tools and jq for
#               their coverage report
#   --package   also what scripts/package.sh and scripts/check-package.sh use: dpkg-shlibdeps
#               (dpkg-dev) and file for CPack's Debian package, lintian, debootstrap for the
#               check
set -euo pipefail
# Building: the compiler and CMake, and the libraries the programs link (the window's Qt and
# ALSA; iconv is glibc's).
packages=(cmake ninja-build g++ pkg-config libcli11-dev qt6-base-dev libasound2-dev zlib1g-dev
          # --embed-fonts: finding the font and cutting its subset.
          libfontconfig-dev libharfbuzz-dev
          # Running: the window's captions are in Noto Sans CJK; --embed-fonts embeds IPA
          # Mincho, the font fontconfig finds for the PDF's Japanese title.
          fonts-noto-cjk fonts-ipafont-mincho)
tests=(libgtest-dev python3
       # The readers that check the PDFs and SVGs; Ghostscript draws the PDF's Japanese title
       # with IPA Mincho (above), poppler with poppler-data's CMaps.
       qpdf poppler-utils poppler-data ghostscript mupdf-tools librsvg2-bin libxml2-utils
       # The window's tests on a virtual display.
       xvfb xauth
       # A font without Japanese glyphs, which --font refuses; fc-match and fc-query, which
       # find the fonts the tests hide from the readers.
       fonts-dejavu-core fontconfig
       # The installed files' tests: the desktop entry, the MIME type, the man pages, the
       # completion.
       desktop-file-utils shared-mime-info libglib2.0-bin groff-base bash-completion
       # The HTML viewer's tests: a real browser, driven headless, and Node's own test runner
       # for its script outside the browser.
       chromium chromium-driver python3-selenium nodejs)
for arg in "$@"; do
  case "$arg" in
    --test) packages+=("${tests[@]}") ;;
    # llvm and jq: the coverage report of the fuzz targets (scripts/fuzz.sh coverage).
    --fuzz) packages+=(clang libclang-rt-14-dev libexpat1-dev llvm jq) ;;
    --package) packages+=(dpkg-dev file lintian debootstrap) ;;
    *) echo "install-deps.sh: unknown option '$arg' (--test, --fuzz, --package)" >&2; exit 2 ;;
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
