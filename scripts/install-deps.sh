#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running laytint need.
# Skips the package manager entirely when everything is already present.
#   --fuzz   also clang and its runtime libraries (libFuzzer, the sanitizers) for fuzz/
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libcli11-dev qt6-base-dev
          qpdf poppler-utils poppler-data fonts-noto-cjk xvfb xauth libasound2-dev
          zlib1g-dev librsvg2-bin libxml2-utils)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "install-deps.sh: unknown option '$arg' (only --fuzz)" >&2; exit 2 ;;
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
