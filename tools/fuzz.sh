#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for the given
# number of seconds (default 60) on the seed corpus the fixture writer makes.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)

cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all

seeds=build/fuzz/seeds
rm -rf "$seeds"
if [ ! -x build/asan/qm-fixtures ]; then
  cmake --preset asan >/dev/null
  cmake --build build/asan -j "$jobs" --target qm-fixtures
fi
build/asan/qm-fixtures fuzz-seeds "$seeds"

shopt -s nullglob
count=0
for target in build/fuzz/fuzzers/fuzz_*; do
  name=${target##*/fuzz_}
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  dirs=("$corpus")
  [ -d "$seeds/$name" ] && dirs+=("$seeds/$name")
  echo "fuzz $name: ${seconds}s"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${dirs[@]}" \
    > "build/fuzz/$name.log" 2>&1 || { tail -40 "build/fuzz/$name.log"; exit 1; }
  count=$((count + 1))
done
echo "fuzz: $count targets ran clean"
