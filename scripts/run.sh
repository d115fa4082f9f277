#!/usr/bin/env bash
# Builds Kalvores, installs it into build/installed and starts it through the installed
# kalvores-launcher, as the desktop entry does: in the user's rate folder, made and kept up to
# date by the launcher's rule (a user's rates are never overwritten).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DKALVORES_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
cmake --install "$top/build" --prefix "$top/build/installed" >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start a desktop session, or run under xvfb-run, to see the window." >&2
  exit 1
fi
# The launcher puts the converter of the download scripts' second source, kalvores-ecb, installed
# beside the program, on the PATH.
exec "$top/build/installed/bin/kalvores-launcher"
