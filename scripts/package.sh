#!/usr/bin/env bash
# Makes the Debian package of laytint, laytint_<version>-<revision>_amd64.deb, in the top
# folder:
#
#   LAYTINT_PACKAGE_MAINTAINER="Name <address>" bash scripts/package.sh
#   sudo apt install ./laytint_*.deb
#
# Installs what CPack needs (scripts/install-deps.sh --package: dpkg-shlibdeps, file), builds
# the three programs for /usr into build-package/ (no tests, no benchmarks), hardened as
# Debian's hardening=+all hardens (LAYTINT_HARDEN), and runs CPack's DEB generator
# (cmake/LaytintInstall.cmake): the libraries the package depends on are those dpkg-shlibdeps
# finds, plus the Japanese font that its PDFs are drawn in. LAYTINT_PACKAGE_MAINTAINER is the
# package's Maintainer and its changelog's signer; without it the build's cache keeps the one it
# has (a placeholder at first). scripts/check-package.sh checks the package: lintian, the
# programs' hardening, and an install in a fresh Debian 12 that uses it there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package
BUILD=build-package
maintainer=()
if [[ -n ${LAYTINT_PACKAGE_MAINTAINER:-} ]]; then
  maintainer=(-DLAYTINT_PACKAGE_MAINTAINER="$LAYTINT_PACKAGE_MAINTAINER")
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLAYTINT_HARDEN=ON -DLAYTINT_BUILD_WINDOW=ON -DLAYTINT_BUILD_TESTS=OFF \
  -DLAYTINT_BUILD_BENCH=OFF "${maintainer[@]}" >/dev/null
cmake --build "$BUILD" -j "${LAYTINT_JOBS:-$(nproc)}"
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
dpkg-deb --field "$deb" Package Version Architecture Maintainer Depends Recommends Installed-Size
echo "written: $deb"
