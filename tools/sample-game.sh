#!/usr/bin/env bash
# Installs what is missing, builds the engine and the fixture writer (release
# preset) and writes the synthetic sample game into build/sample-game, again
# whenever the fixture writer is newer than the game it wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"

sample=build/sample-game
writer=build/release/qm-fixtures
if [ ! -f "$sample/.written" ] || [ "$writer" -nt "$sample/.written" ]; then
    rm -rf "$sample.new"
    "$writer" sample-game "$sample.new"
    touch "$sample.new/.written"
    rm -rf "$sample"
    mv "$sample.new" "$sample"
fi
