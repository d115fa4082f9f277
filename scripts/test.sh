#!/usr/bin/env bash
# Builds Kalvores and runs every test twice: in a normal build, then with AddressSanitizer and
# UndefinedBehaviorSanitizer; then makes the DEB and runs the distribution's checks on it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" test package

# The locale is the script's own, not the caller's: a UTF-8 one, which Wine needs for file names
# outside ASCII and the tools read their texts in. (Tests of other locales set theirs each.)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset LANGUAGE
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0

run() {  # run NAME CMAKE-ARGS...
  local dir="$top/build-$1"; shift
  echo "=== $(basename "$dir"): configure and build"
  # Configure's output is kept, and shown when it fails.
  mkdir -p "$dir"
  if ! cmake -S "$top" -B "$dir" "$@" > "$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    exit 1
  fi
  cmake --build "$dir" -j"$jobs"
  echo "=== $(basename "$dir"): tests"
  # The JUnit report and CTest's full log (Testing/Temporary/LastTest.log) stay in the build folder.
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600 --output-junit "$dir/ctest-junit.xml")
}

run test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run asan -DCMAKE_BUILD_TYPE=Debug -DKALVORES_SANITIZE=ON
"$top/scripts/package.sh"
