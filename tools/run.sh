#!/usr/bin/env bash
# Builds the engine, writes the synthetic sample game when it is missing or
# older than the fixture writer, and plays it in a window. Until the game's
# main menu is drawn the run opens where there is something to see: the level
# L01, unless the arguments (passed on as they are) name a start of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/sample-game.sh

start=(--start location:L01)
for arg in "$@"; do
    [ "$arg" = --start ] && start=()
done
exec build/release/quillmoor build/sample-game --play "${start[@]}" "$@"
