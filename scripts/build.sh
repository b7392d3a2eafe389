#!/usr/bin/env bash
# Configures and builds all of laytint into build/ (CMake preset "release"): the programs, the
# tests, the benchmarks and the tools. Extra arguments go to cmake's configure.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release "$@" >/dev/null
cmake --build --preset release -j "$(nproc)"
