#!/usr/bin/env bash
# Builds Kalvores and runs the fault and load tests: every test labelled "fault" (the killed
# extraction, random rate files and pages, pages with a line of 50 MB), the extraction's
# disk-full, unwritable-folder and missing-file cases, and the download under load (100 MB of
# output, a script that never writes a marker). A normal build, then one with AddressSanitizer
# and UndefinedBehaviorSanitizer: the presets "normal" and "asan", as scripts/test.sh builds them.
#
#     bash scripts/faults.sh [normal|asan|both]      (default both)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
which=${1:-both}
case $which in
  normal|asan) presets=("$which") ;;
  both) presets=(normal asan) ;;
  *) echo "usage: $0 [normal|asan|both]" >&2; exit 2 ;;
esac
"$top/scripts/deps.sh" test

# The fault cases that live among the ordinary tests, by name.
load_tests='^(ExtractRatesFaults\.|Download\.AFloodOfOutput$|DownloadLoad\.)'

faults() {  # faults PRESET: one at a time, as they load both cores
  ctest --preset "$1" --timeout 1200 -L fault &&
    ctest --preset "$1" --timeout 1200 -R "$load_tests"
}

for preset in "${presets[@]}"; do
  step "$preset: configure and build" preset_build "$preset"
  step "$preset: fault and load tests" faults "$preset"
done
