#!/bin/sh
# Runs one window test under a weston of its own, headless (pixman renderer, desktop shell and
# its panel), on the Wayland platform:
#     weston_run.sh SCALE WIDTHxHEIGHT TEST-PROGRAM [ARGS...]
# WIDTHxHEIGHT is the screen's size in device pixels; SCALE a whole number, as weston's are.
# Each run has its own XDG_RUNTIME_DIR and socket, so that runs side by side do not meet. Exits
# 77 (skipped) where weston or Qt's Wayland platform is not installed.
set -u
scale=$1 size=$2
shift 2
command -v weston >/dev/null 2>&1 || { echo "no weston"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 || { echo "no qt6-wayland"; exit 77; }

# Under the sanitizers, allocations are traced back in full: Qt's Wayland platform sets up Mesa's
# EGL where it is installed, which keeps an allocation to the end, and the quick trace of it
# stops before Mesa's frames, which the leak suppressions name.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/kalvores-weston.XXXXXX") || exit 1
chmod 700 "$runtime"
config="$runtime/weston.ini"
printf '[core]\nidle-time=0\n[shell]\npanel-position=top\nlocking=false\nanimation=none\nstartup-animation=none\n' >"$config"
socket=kalvores-$$
# weston's headless output is given in logical pixels.
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --width=$((${size%x*} / scale)) \
  --height=$((${size#*x} / scale)) --scale="$scale" --socket="$socket" --config="$config" >"$runtime/weston.log" 2>&1 &
weston=$!
cleanup() {
  kill "$weston" 2>/dev/null
  wait "$weston" 2>/dev/null
  rm -rf "$runtime"
}
trap cleanup EXIT INT TERM

# The socket comes once weston listens; the panel a moment later (the test waits for its windows
# on its own). 600 s: far above any load, as the tests' other deadlines.
waited=0
while [ ! -S "$runtime/$socket" ]; do
  if ! kill -0 "$weston" 2>/dev/null || [ "$waited" -ge 6000 ]; then
    echo "weston did not start:"; cat "$runtime/weston.log"; exit 1
  fi
  sleep 0.1
  waited=$((waited + 1))
done

XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland "$@"
