#!/usr/bin/env bash
# Installs what building and running need (not the tests'), builds the three programs the
# README names, laytint, laytint-plot and laytint-diff (CMake build preset "programs"; the tests
# are configured by scripts/test.sh), and plots the bundled sample design into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release -DLAYTINT_BUILD_TESTS=OFF >/dev/null
cmake --build --preset programs -j "$(nproc)"
mkdir -p out
./build/laytint-plot --info examples/sample.ORV
./build/laytint-plot --layers TOP1,BOT1,SILK1A,OUTLB -o out/sample_FILE.PDF examples/sample.ORV
echo "written: out/sample_FILE.PDF"
