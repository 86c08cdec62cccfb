#!/usr/bin/env bash
# Installs what is missing, builds the tests under the address and
# undefined-behaviour sanitizers, runs them under a virtual X server with the
# dummy audio driver, then runs every fuzz target a few seconds on its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh

jobs=$(nproc)
cmake --preset asan >/dev/null
cmake --build build/asan -j "$jobs"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/asan --output-on-failure -j "$jobs"

./tools/fuzz.sh 3
