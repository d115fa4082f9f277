#!/usr/bin/env bash
# Builds Kalvores and runs every test twice: in a normal build, then with AddressSanitizer and
# UndefinedBehaviorSanitizer; then makes the DEB and runs the distribution's checks on it. The
# builds are the presets "normal" (build-test) and "asan" (build-asan) of CMakePresets.json.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/lib.sh"
started=$SECONDS

step "dependencies" "$top/scripts/deps.sh" test package
for preset in normal asan; do
  step "$preset: configure and build" preset_build "$preset"
  step "$preset: tests" preset_test "$preset"
done
step "package" "$top/scripts/package.sh"
summary
echo "Whole run: $(elapsed "$started")"
