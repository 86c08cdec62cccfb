#!/usr/bin/env bash
# Installs what is missing, builds the engine, writes the synthetic sample game
# when it is not there yet and starts the engine on it.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build build/release -j "$(nproc)"

sample=build/sample-game
[ -d "$sample/dat" ] || build/release/qm-fixtures sample-game "$sample"
exec build/release/quillmoor "$sample" --play "$@"
