#!/usr/bin/env bash
# Builds the fuzz targets (clang 14 and libFuzzer) and runs each for the given
# number of seconds (default 60) on the seed corpus the fixture writer makes,
# as many at once as there are cores; 0 seconds runs each target once over its
# seeds and its corpus, no more. Fuzzing takes the fuzz build, whose libraries
# carry the coverage instrumentation libFuzzer steers by; the run over the
# seeds takes the sanitizer build the tests use, which goes without.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=$(nproc)
preset=fuzz
[ "$seconds" = 0 ] && preset=asan
build=build/$preset

cmake --preset "$preset" > /dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all qm-fixtures

seeds=$build/fuzz-seeds
rm -rf "$seeds"
"$build/qm-fixtures" fuzz-seeds "$seeds"

# One target: its own corpus beside the seeds; its log shown when it fails.
run_one()
{
  local target=$1 name=${1##*/fuzz_}
  local corpus=$build/fuzz-corpus/$name log=$build/fuzz-logs/$name.log
  mkdir -p "$corpus" "${log%/*}"
  local dirs=("$corpus")
  [ -d "$seeds/$name" ] && dirs+=("$seeds/$name")
  local budget=(-max_total_time="$seconds")
  [ "$seconds" = 0 ] && budget=(-runs=0)
  if "$target" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${dirs[@]}" \
    > "$log" 2>&1; then
    echo "fuzz $name: ${seconds}s clean"
  else
    tail -40 "$log"
    echo "fuzz $name: FAILED (log: $log)"
    return 1
  fi
}
export -f run_one
export seconds seeds build

shopt -s nullglob
targets=("$build"/fuzzers/fuzz_*)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets built" >&2; exit 1; }
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1"' _ {}
echo "fuzz: ${#targets[@]} targets ran clean"
