#!/usr/bin/env bash
# Builds Kalvores and starts it in the user's rate folder, seeded from dist/ where a file is
# missing (a user's rates are never overwritten).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh" run

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release -DKALVORES_BUILD_TESTS=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target kalvores kalvores-ecb

# The folder: $KALVORES_HOME, else $XDG_DATA_HOME/kalvores, else ~/.local/share/kalvores (the same
# rule as the package's dist/kalvores-launcher).
folder=${KALVORES_HOME:-}
if [ -z "$folder" ]; then
  data=${XDG_DATA_HOME:-}
  case $data in
    /*) ;;
    *) data="$HOME/.local/share" ;;  # unset, empty or relative: the XDG default
  esac
  folder="$data/kalvores"
fi
mkdir -p "$folder"
for f in kalvores.txt wget.sh wget.bat; do
  [ -e "$folder/$f" ] || cp "$top/dist/$f" "$folder/$f"
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: start a desktop session, or run under xvfb-run, to see the window." >&2
  exit 1
fi
echo "Rate folder: $folder"
cd "$folder"
# wget.sh finds the converter of its second source, kalvores-ecb, on the PATH.
PATH="$top/build:$PATH" exec "$top/build/kalvores"
