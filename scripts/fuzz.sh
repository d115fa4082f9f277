#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for N seconds (default 60), starting from the seeds in tests/fixtures/fuzz/<target>;
# prints the executions of each target and their total. Any crash, leak, hang or broken
# property stops that target, leaves the input in <build>/artifacts and fails the script.
#
#     bash scripts/fuzz.sh [seconds]        (KALVORES_FUZZ_BUILD: build folder, default build-fuzz)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
seconds=${1:-60}
build=${KALVORES_FUZZ_BUILD:-$top/build-fuzz}
"$top/scripts/deps.sh" fuzz

# The preset "fuzz" (clang, the sanitizers, no Qt), in the folder asked for.
say "$(basename "$build"): configure and build"
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"
# The targets' working folders, in memory where there is /dev/shm; gone at the end, crash or not.
KALVORES_FUZZ_WORK=$(mktemp -d /dev/shm/kalvores-fuzz.XXXXXX 2>/dev/null || mktemp -d)
export KALVORES_FUZZ_WORK
trap 'rm -rf "$KALVORES_FUZZ_WORK"' EXIT
total=0
failed=()
summary=""
for target in fuzz_number fuzz_celltext fuzz_ratefile fuzz_extraction fuzz_ecbpage; do
  case $target in
    fuzz_number) max_len=512 ;;
    fuzz_celltext) max_len=4096 ;;
    *) max_len=65536 ;;
  esac
  # The corpus grows in the build folder; the seeds stay as they are. The targets change their
  # working folder, so every path given to them is absolute.
  corpus="$build/corpus/$target"
  seeds=("$top/tests/fixtures/fuzz/$target")
  # The extraction also starts from every page of the extraction tests, the ECB converter from
  # the ECB files of its tests alone.
  [ "$target" = fuzz_extraction ] && seeds+=("$top/tests/fixtures/pages")
  [ "$target" = fuzz_ecbpage ] && seeds=("$top/tests/fixtures/ecb")
  mkdir -p "$corpus"
  log="$build/artifacts/$target.log"
  echo "=== $target: $seconds s"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  runs=${runs:-0}
  total=$((total + runs))
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
    grep -aE "ERROR|property broken|SUMMARY|Test unit written" "$log" | head -20 || true
  fi
  summary+=$(printf '%-16s %12d executions%s' "$target" "$runs" "$([ "$status" -ne 0 ] && echo "  FAILED (see $log)")")$'\n'
done

echo "=== fuzzing: $seconds s a target"
printf '%s' "$summary"
printf '%-16s %12d executions\n' "total" "$total"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed: ${failed[*]}" >&2
  exit 1
fi
