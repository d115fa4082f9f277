#!/usr/bin/env bash
# Builds Kalvores and runs the fault and load tests: every test labelled "fault" (the killed
# extraction, random rate files and pages, pages with a line of 50 MB), the extraction's
# disk-full, unwritable-folder and missing-file cases, and the download under load (100 MB of
# output, a script that never writes a marker). A normal build, then one with AddressSanitizer
# and UndefinedBehaviorSanitizer, as scripts/test.sh builds them.
#
#     bash scripts/faults.sh [normal|asan|both]      (default both)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-both}
"$top/scripts/deps.sh" test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/tests/lsan.supp:print_suppressions=0

# The fault cases that live among the ordinary tests, by name.
load_tests='^(ExtractRatesFaults\.|Download\.AFloodOfOutput$|DownloadLoad\.)'

run() {  # run NAME CMAKE-ARGS...
  local dir="$top/build-$1"; shift
  echo "=== $(basename "$dir"): configure and build"
  cmake -S "$top" -B "$dir" -DKALVORES_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== $(basename "$dir"): fault and load tests"
  (cd "$dir" && ctest --output-on-failure --no-tests=error --timeout 1200 -L fault &&
    ctest --output-on-failure --no-tests=error --timeout 1200 -R "$load_tests")
}

case $which in
  normal|both) run test -DCMAKE_BUILD_TYPE=RelWithDebInfo ;;&
  asan|both) run asan -DCMAKE_BUILD_TYPE=Debug -DKALVORES_SANITIZE=ON ;;
  normal) ;;
  *) echo "usage: $0 [normal|asan|both]" >&2; exit 2 ;;
esac
