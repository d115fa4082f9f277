#!/bin/sh
# Runs a program of the Windows build under Wine: CTest's emulator for the cross-built tests,
# and scripts/windows.sh's way of starting the program and the installer. The Wine prefix and
# the folders of the Qt and compiler libraries come from scripts/windows.sh's environment.
set -eu
: "${WINEPREFIX:?run under scripts/windows.sh, which sets up the Wine prefix}"
: "${KALVORES_WINE_DLLPATH:?run under scripts/windows.sh, which finds the libraries}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# The libraries of a build tree that has no copies of them beside its programs.
export WINEPATH="$KALVORES_WINE_DLLPATH"
# Wine hands QT_ variables to a Windows program only under the names WINEQT_.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# A program that fails without reaching its own output (a library not loaded, a crash at start)
# says nothing of why: its status is said here. Wine gives the low byte of the Windows code:
# 53 for 0xC0000135 (a DLL not found), 5 for 0xC0000005 (an access violation).
status=0
wine "$@" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
    printf 'wine-run.sh: %s ended with status %d\n' "$1" "$status" >&2
fi
exit "$status"
