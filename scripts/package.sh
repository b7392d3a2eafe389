#!/usr/bin/env bash
# Makes the Debian package of laytint, laytint_<version>_amd64.deb, in the top folder:
#
#   bash scripts/package.sh && sudo apt install ./laytint_*.deb
#
# Installs what CPack needs (scripts/install-deps.sh --package: dpkg-shlibdeps, file), builds
# the two programs for /usr into build-package/ (no tests, no benchmarks) and runs CPack's DEB
# generator (cmake/LaytintInstall.cmake): the libraries the package depends on are those
# dpkg-shlibdeps finds, plus the Japanese fonts that its PDFs and window are drawn in.
# scripts/check-package.sh installs the package in a fresh Debian 12 and uses it there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package
BUILD=build-package
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLAYTINT_BUILD_WINDOW=ON -DLAYTINT_BUILD_TESTS=OFF -DLAYTINT_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
rm -f "$BUILD"/laytint_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/laytint_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "package.sh: CPack made no single laytint_*.deb in $BUILD" >&2
  exit 1
fi
rm -f laytint_*.deb
cp "${debs[0]}" .
deb=$(basename "${debs[0]}")
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends Installed-Size
echo "written: $deb"
