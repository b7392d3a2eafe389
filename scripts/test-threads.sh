#!/usr/bin/env bash
# Builds the core, the CLI and the core tests with ThreadSanitizer (CMake preset "tsan":
# LAYTINT_SANITIZE=thread, RelWithDebInfo, into build-tsan/) and runs the tests of everything
# that runs on more than one thread: the passes fed from one read, the compression, the split
# load-time scan, and the CLI saves the end-to-end tests start (a report there lands on stderr,
# which those tests require empty). Extra arguments go to ctest; without them, the threaded
# tests run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j 2
# A report fails the test that made it.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
if [[ $# -eq 0 ]]; then
  set -- -R 'OneRead|FlateSink|ScanPieces|ScanDesign|LoadDesign|PrintOptions|PlotJob|PlotCommand|CliInterrupt|FeedPasses|RangedSave'
fi
ctest --test-dir build-tsan --output-on-failure -j 2 "$@"
