#!/usr/bin/env bash
# Installs what is missing, builds, and plots the bundled sample design.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/laytint-plot --info examples/sample.ORV
