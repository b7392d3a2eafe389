#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running laytint need.
# Skips the package manager entirely when everything is already present.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libcli11-dev qt6-base-dev
          qpdf poppler-utils poppler-data fonts-noto-cjk xvfb xauth libasound2-dev
          zlib1g-dev librsvg2-bin libxml2-utils)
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
