#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer (CMake preset
# "asan": LAYTINT_SANITIZE=address;undefined;float-cast-overflow, RelWithDebInfo, into
# build-asan/) and runs every test under them: the core tests, the window tests (Qt offscreen)
# and the CLI runs they start. Extra arguments go to ctest (e.g. -R CorpusReplay).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake --preset asan >/dev/null
cmake --build --preset asan -j 2

export QT_QPA_PLATFORM=offscreen
# Any report ends the test that made it: ASan always does, UBSan only when told so. (GCC's
# -fsanitize=undefined leaves out float-cast-overflow, a double out of an int's range or NaN
# converted to int; the preset names it too.)
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Leaks are looked for in every test, the window's too: Qt's offscreen platform frees what it
# allocates, or keeps it reachable from globals, and reports none.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
ctest --test-dir build-asan --output-on-failure -j 2 "$@"
