#!/usr/bin/env bash
# Installs what is missing; configures every preset; checks every file with
# g++ (syntax, types and warnings: clang builds the code) and builds, once with
# clang 14 under the address and undefined-behaviour sanitizers, the engine,
# the tests, the benchmarks and the fuzz targets; runs the tests under a
# virtual X server with the dummy audio driver, each benchmark once, and every
# fuzz target once over its seeds. Ends with the wall time of each phase
# and the compiler cache's hit rate.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
# The test programs wait on the X server and on their files for about a
# seventh of their time: one program more than there are cores keeps the
# cores busy through those waits.
test_jobs=$((jobs + 1))

mkdir -p build
phases=build/phases.txt
: > "$phases"
# CPU seconds (user + system) of this script's finished children so far.
child_cpu()
{
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.2f", ($14 + $15) / hz }' /proc/$$/stat
}
# Runs a command as a named phase and notes its wall time and CPU time.
phase()
{
  local name=$1
  shift
  local start=$EPOCHREALTIME cpu
  cpu=$(child_cpu)
  "$@"
  printf '%s %s %s %s %s\n' "${name// /_}" "$start" "$EPOCHREALTIME" "$cpu" "$(child_cpu)" >> "$phases"
}
report()
{
  echo "phases:                wall       CPU"
  awk '{ printf "  %-11s %8.1f s %8.1f s\n", $1, $3 - $2, $5 - $4; wall += $3 - $2; cpu += $5 - $4 }
       END { printf "  %-11s %8.1f s %8.1f s\n", "total", wall, cpu }' "$phases" | tr '_' ' '
  if command -v ccache > /dev/null && [ -s "$CCACHE_STATSLOG" ]; then
    ccache --show-log-stats | awk '/^ *Hits:/ { sub(/^ *Hits: */, ""); print "  ccache hits: " $0; exit }'
  fi
}

phase install ./tools/install-deps.sh

# This run's own compiler cache figures, apart from other builds sharing the cache.
export CCACHE_STATSLOG=$root/build/ccache-stats.log
rm -f "$CCACHE_STATSLOG"

configure()
{
  cmake --preset gcc > /dev/null
  cmake --preset asan > /dev/null
  # The other presets are only configured, each into its own build folder:
  # a preset that no longer configures fails the run.
  local preset
  for preset in $(cmake --list-presets | sed -n 's/^ *"\([^"]*\)".*/\1/p'); do
    case $preset in
      gcc | asan) ;;
      *) cmake --preset "$preset" > /dev/null ;;
    esac
  done
}
phase configure configure
phase "g++ check" cmake --build build/gcc -j "$jobs"
phase build cmake --build build/asan -j "$jobs"

export SDL_AUDIODRIVER=dummy
# Mesa's software renderer draws on the calling thread: no pool of raster
# threads for the leak checker to stop at exit, and no more threads than cores.
export LP_NUM_THREADS=0
# Nor a shader cache, whose writer thread may still run as a program exits,
# where the leak checker stops every thread.
export MESA_SHADER_CACHE_DISABLE=true
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
tests_log=build/asan/tests.log
# Every case's line ("[       OK ] Suite.Case") is in the log; failures are shown whole.
show_failures()
{
  grep -E '^[0-9]+: \[  FAILED  \]|tests passed|tests failed|^The following|Failed|\*\*\*' "$1" | tail -80
}
run_tests()
{
  if ! xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/asan --output-on-failure -j "$test_jobs" -LE bench --verbose > "$tests_log" 2>&1; then
    # Now and then clang 14's leak checker crashes in its own thread-stopping
    # step at a process's exit, after every case has passed. Only then are the
    # failed programs run once more; any other failure stands.
    if ! grep -q "LeakSanitizer has encountered a fatal error" "$tests_log"; then
      show_failures "$tests_log"
      return 1
    fi
    # A program the crash hit again is run again, up to five times in all.
    local again=$tests_log
    for attempt in 1 2 3 4 5; do
      echo "tests: the leak checker itself crashed; the failed programs run once more ($attempt of 5)"
      if xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir build/asan --output-on-failure --rerun-failed --verbose > "$tests_log.again" 2>&1; then
        again=
        break
      fi
      again=$tests_log.again
      grep -q "LeakSanitizer has encountered a fatal error" "$again" || break
    done
    # A program the crash hits every time runs once more without the leak
    # checker: its cases must all pass; only the checker's own crash is let go.
    if [ -n "$again" ] && grep -q "LeakSanitizer has encountered a fatal error" "$again"; then
      echo "tests: the leak checker crashed at every exit; the failed programs run without it"
      if ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir build/asan --output-on-failure --rerun-failed --verbose > "$tests_log.again" 2>&1; then
        again=
      fi
    fi
    [ -z "$again" ] || { show_failures "$again"; return 1; }
  fi
  grep -E '^[0-9]+: \[ +(OK|SKIPPED) +\]|^ *[0-9]+/[0-9]+ Test' "$tests_log" | sed -E 's/^[0-9]+: //' || true
  grep -E "tests passed, |Total Test time" "$tests_log"
}
phase tests run_tests
phase bench ctest --test-dir build/asan --output-on-failure -j "$jobs" -L bench

phase "fuzz build" cmake --build build/asan -j "$jobs" --target fuzz_all
phase "fuzz runs" ./tools/fuzz.sh 0

report
cases=$(grep -cE '^[0-9]+: \[ +OK +\]' "$tests_log" || true)
echo "tests: $cases passed, 0 failed"
