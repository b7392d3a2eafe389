#!/usr/bin/env bash
# Installs what is missing, builds the two programs (not the tests; CMake build preset
# "programs"), and plots the bundled sample design into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset programs -j "$(nproc)"
mkdir -p out
./build/laytint-plot --info examples/sample.ORV
./build/laytint-plot --layers TOP1,BOT1,SILK1A,OUTLB -o out/sample_FILE.PDF examples/sample.ORV
echo "written: out/sample_FILE.PDF"
